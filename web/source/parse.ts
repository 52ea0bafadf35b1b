// Parsing one chapter with the MyST parser, with the book format's own directives and
// the value role registered for that one parse only. The own directives take no options
// from the parser: they hand back their raw option lines, argument and body, and the
// lowering reads and checks them itself.
import { defaultOptions, mystParse } from 'myst-parser';
import { VFile } from 'vfile';
import type { ContentNode } from '../reader/package/content';
import { type GuardHit, withParseGuards } from './parse-guards';

/** How the parser should treat the body of an own directive. */
type BodyKind = 'markdown' | 'code';

/** The own directives, in registration order, with the kind of body each takes. */
export const OWN_DIRECTIVES: readonly { name: string; body: BodyKind }[] = [
  { name: 'exercise', body: 'markdown' },
  { name: 'answer', body: 'markdown' },
  { name: 'check', body: 'markdown' },
  { name: 'explore', body: 'markdown' },
  { name: 'predict', body: 'markdown' },
  { name: 'cell', body: 'code' },
  { name: 'starter', body: 'code' },
  { name: 'solution', body: 'markdown' },
  { name: 'wrong', body: 'code' },
  { name: 'hint', body: 'markdown' },
  { name: 'gate', body: 'markdown' },
];

/** The names of the own directives. */
export const OWN_NAMES: readonly string[] = OWN_DIRECTIVES.map((d) => d.name);
/** The role that puts a computed value into the text. */
export const VALUE_ROLE = 'x';

/** An own directive as the parser hands it over. */
export interface RawDirective extends ContentNode {
  type: 'fennRaw';
  name: string;
  /** Option name to text; a bare option line gives "". */
  options: Record<string, string>;
  /** The raw body, "" when none. */
  value: string;
  arg?: string;
  children: ContentNode[];
}

/** A parsed chapter: the tree, the parser's own messages and the bounds the text ran into. */
export interface ParsedChapter {
  readonly tree: ContentNode;
  readonly file: VFile;
  readonly guards: readonly GuardHit[];
}

type Spec = (typeof defaultOptions.directives)[number];
type RoleSpec = (typeof defaultOptions.roles)[number];
interface RunData {
  name: string;
  node: { options?: Record<string, unknown>; value?: unknown; position?: ContentNode['position'] };
  arg?: unknown;
  body?: unknown;
}

function rawOptions(options: Record<string, unknown> | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(options ?? {})) out[name] = value === true ? '' : String(value);
  return out;
}

function ownSpec(name: string, body: BodyKind): Spec {
  return {
    name,
    arg: { type: String },
    body: { type: body === 'markdown' ? 'myst' : String },
    run(data: RunData) {
      const arg = typeof data.arg === 'string' ? data.arg.trim() : '';
      const node: RawDirective = {
        type: 'fennRaw',
        name,
        options: rawOptions(data.node.options),
        value: typeof data.node.value === 'string' ? data.node.value : '',
        children: body === 'markdown' && Array.isArray(data.body) ? (data.body as ContentNode[]) : [],
        ...(arg !== '' ? { arg } : {}),
        ...(data.node.position ? { position: data.node.position } : {}),
      };
      return [node];
    },
  } as unknown as Spec;
}

const valueRole = {
  name: VALUE_ROLE,
  body: { type: String },
  run(data: RunData) {
    const value = typeof data.body === 'string' ? data.body : '';
    return [
      { type: 'fennRawRole', name: VALUE_ROLE, value, ...(data.node.position ? { position: data.node.position } : {}) },
    ];
  },
} as unknown as RoleSpec;

const ownSpecs = OWN_DIRECTIVES.map((d) => ownSpec(d.name, d.body));
const ownNames = new Set(OWN_NAMES);

/** A standard directive without any own name among its aliases, or undefined when its own name is taken. */
function withoutOwnNames<T extends { name: string; alias?: string | string[] }>(
  spec: T,
  taken: Set<string>,
): T | undefined {
  if (taken.has(spec.name)) return undefined;
  if (spec.alias === undefined) return spec;
  const aliases = (typeof spec.alias === 'string' ? [spec.alias] : spec.alias).filter((a) => !taken.has(a));
  return { ...spec, alias: aliases };
}

/** Parses a chapter's text with the own directives and role in front of the standard ones. */
export function parseChapterMyst(text: string, path: string): ParsedChapter {
  const file = new VFile({ path, value: text });
  const directives = defaultOptions.directives;
  const roles = defaultOptions.roles;
  defaultOptions.directives = [
    ...ownSpecs,
    ...directives.map((spec) => withoutOwnNames(spec, ownNames)).filter((spec): spec is Spec => spec !== undefined),
  ];
  defaultOptions.roles = [
    valueRole,
    ...roles
      .map((spec) => withoutOwnNames(spec, new Set([VALUE_ROLE])))
      .filter((spec): spec is RoleSpec => spec !== undefined),
  ];
  try {
    const { result, hits } = withParseGuards(() => mystParse(text, { vfile: file }));
    return { tree: result as unknown as ContentNode, file, guards: hits };
  } finally {
    defaultOptions.directives = directives;
    defaultOptions.roles = roles;
  }
}
