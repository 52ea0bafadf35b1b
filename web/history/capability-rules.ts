// What a book needs from the engine that shows it: the capabilities book.yml declares,
// compared with those this engine provides and with what each chapter's content needs.
import { parseCapability } from '../reader/package/capability';
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { RUNTIME_PROFILE } from '../runtime/profile';
import { editDistance } from '../source/split';
import type { CheckContext } from './context';

/** One capability this engine knows: the versions it provides (none: any), and whether it is a runtime profile. */
interface KnownCapability {
  readonly name: string;
  readonly versions: readonly string[];
  readonly profile: boolean;
}

/** The capabilities this engine knows, in the order messages list them. */
export const KNOWN_CAPABILITIES: readonly KnownCapability[] = [
  { name: 'math', versions: ['1'], profile: false },
  { name: 'views', versions: ['1'], profile: false },
  { name: 'canvas', versions: ['1'], profile: false },
  { name: 'python', versions: [RUNTIME_PROFILE.version], profile: true },
  { name: 'python-sci', versions: [], profile: true },
  { name: 'python-native', versions: [], profile: true },
  { name: 'scene', versions: [], profile: false },
  { name: 'tutor', versions: [], profile: false },
];

/** A capability a chapter needs, with the first node that needs it. */
export interface ChapterNeed {
  readonly name: string;
  readonly line?: number;
  /** The words naming the node, such as "code exercise "e1"". */
  readonly why: string;
}

const matches = (known: KnownCapability, version: string): boolean =>
  known.versions.length === 0 ||
  (known.profile ? known.versions.includes(version) : known.versions.includes(version.split('.')[0]));

/** Whether Python code imports the turtle module. */
export function importsTurtle(code: string): boolean {
  const isTurtle = (module: string) => module === 'turtle' || module.startsWith('turtle.');
  for (const line of code.split(/\r?\n/)) {
    for (const statement of line.replace(/#.*$/, '').split(';')) {
      const text = statement.trim();
      const from = /^from\s+(\S+)\s+import\b/.exec(text);
      if (from && isTurtle(from[1])) return true;
      const plain = /^import\s+(.+)$/.exec(text);
      if (
        plain &&
        plain[1].split(',').some((part) =>
          isTurtle(
            part
              .trim()
              .split(/\s+as\s+/)[0]
              .trim(),
          ),
        )
      )
        return true;
    }
  }
  return false;
}

/** The code of a node and its children, for the turtle test. */
function codeOf(node: ContentNode): string {
  const own = typeof node.code === 'string' ? node.code : typeof node.value === 'string' ? node.value : '';
  return [own, ...childNodes(node).map(codeOf)].join('\n');
}

/** The capabilities a chapter's content needs, each once, with the first node that needs it. */
export function chapterNeeds(nodes: readonly ContentNode[]): ChapterNeed[] {
  const needs: ChapterNeed[] = [];
  const need = (name: string, node: ContentNode, why: string) => {
    if (!needs.some((n) => n.name === name)) needs.push({ name, line: node.position?.start?.line, why });
  };
  const visit = (list: readonly ContentNode[]) => {
    for (const node of list) {
      if (!isNode(node)) continue;
      const id = String(node.id ?? '');
      switch (node.type) {
        case 'fenn:exercise': {
          const runtime =
            typeof node.runtime === 'string' ? node.runtime : node.grader !== undefined ? 'python' : undefined;
          if (runtime === undefined) {
            need('math', node, `exercise "${id}"`);
          } else {
            need(runtime, node, `code exercise "${id}"`);
            if (runtime === 'python' && importsTurtle(codeOf(node))) {
              need('canvas', node, `code exercise "${id}", which draws with the turtle,`);
            }
          }
          continue;
        }
        case 'fenn:check':
          need('math', node, `check "${id}"`);
          continue;
        case 'fenn:explore':
          need('math', node, `explore "${id}"`);
          need('views', node, `explore "${id}"`);
          if (node.python !== undefined && node.python !== null)
            need('python', node, `explore "${id}", whose model is Python,`);
          continue;
        case 'fenn:cell': {
          const runtime = String(node.runtime ?? 'python');
          need(runtime, node, `${runtime} cell`);
          if (runtime === 'python' && importsTurtle(String(node.code ?? ''))) {
            need('canvas', node, `${runtime} cell, which draws with the turtle,`);
          }
          continue;
        }
        case 'fenn:x':
          need('math', node, '{x} role');
          continue;
      }
      visit(childNodes(node));
    }
  };
  visit(nodes);
  return needs;
}

/**
 * The capability rules: each declared entry against this engine, then each chapter's needs
 * against the declarations. Gives, per chapter file, the capabilities its content needs.
 */
export function capabilityRules(context: CheckContext): Record<string, string[]> {
  const manifest = context.book.manifest as { capabilities?: { required?: unknown; optional?: unknown } } | undefined;
  const declared = new Map<string, { version: string; list: 'required' | 'optional' }>();
  if (manifest) {
    for (const list of ['required', 'optional'] as const) {
      const entries = manifest.capabilities?.[list];
      for (const entry of Array.isArray(entries) ? entries : []) {
        if (typeof entry !== 'string') continue;
        const parsed = parseCapability(entry);
        if (!parsed) continue;
        const line = context.findLine('book.yml', entry);
        if (declared.has(parsed.name)) {
          context.error(
            'capability-duplicate',
            'book.yml',
            line,
            `capability "${parsed.name}" is declared twice`,
            'declare each capability once, in required or optional',
          );
        }
        declared.set(parsed.name, { version: parsed.version, list });
        const known = KNOWN_CAPABILITIES.find((k) => k.name === parsed.name);
        if (!known) {
          const lower = parsed.name.toLowerCase();
          let nearest: KnownCapability | undefined;
          let best = 3;
          for (const k of KNOWN_CAPABILITIES) {
            const distance = editDistance(lower, k.name, 3);
            if (distance < best) [nearest, best] = [k, distance];
          }
          context.error(
            'capability-unknown',
            'book.yml',
            line,
            `"${entry}" names no capability fenn knows (SPEC 5: ${KNOWN_CAPABILITIES.map((k) => k.name).join(', ')})`,
            nearest
              ? `did you mean ${nearest.name}? Write ${nearest.name}@${nearest.versions[0] ?? parsed.version}`
              : 'remove it, or correct the name',
          );
          continue;
        }
        if (matches(known, parsed.version)) continue;
        const versions = known.versions.map((v) => `${known.name}@${v}`).join(' or ');
        if (known.profile) {
          context.error(
            'capability-profile',
            'book.yml',
            line,
            `"${entry}" names a runtime profile this engine does not have, so its graders cannot be self-tested or run`,
            `use ${versions}`,
          );
        } else {
          context.error(
            'capability-version',
            'book.yml',
            line,
            `"${entry}" asks for version ${parsed.version} of ${known.name}, but this engine provides ${versions}, and a core capability changes behaviour only between major versions (SPEC 5)`,
            `use ${versions}`,
          );
        }
      }
    }
  }
  const out: Record<string, string[]> = {};
  for (const chapter of context.book.chapters) {
    const needs = chapterNeeds(chapter.children);
    out[chapter.file] = needs.map((n) => {
      const d = declared.get(n.name);
      return d ? `${n.name}@${d.version}` : n.name;
    });
    if (!manifest) continue;
    for (const n of needs) {
      if (declared.has(n.name)) continue;
      const entry = n.name === 'python' ? RUNTIME_PROFILE.id : `${n.name}@1`;
      const optional = n.name === 'python' || n.name === 'canvas';
      context.error(
        'capability-missing',
        chapter.file,
        n.line,
        `${n.why} needs the "${n.name}" capability, which book.yml does not declare`,
        `add ${entry} to capabilities.${optional ? 'optional (optional: the reader still opens the chapters that do not need it)' : 'required'} in book.yml`,
      );
    }
  }
  return out;
}
