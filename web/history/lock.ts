// fenn.lock: every id a book has published, with its kind, and the chapters it has released.
// Learners' progress is stored under these ids, so the checks read the lock strictly and
// report every id that disappeared, changed kind or came back after being retired.
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import type { CheckContext } from './context';

/** The kinds of id a lock records. */
export const LOCK_KINDS = ['concept', 'exercise', 'answer', 'gate', 'explore', 'check', 'prediction'] as const;

/** One kind of published id. */
export type LockKind = (typeof LOCK_KINDS)[number];

/** A lock as read: the book it belongs to, its ids with their kinds ("retired:" + kind once retired), the released chapters. */
export interface Lock {
  readonly format: 'fenn.lock';
  readonly version: 1;
  readonly book: string;
  readonly ids: Readonly<Record<string, string>>;
  readonly released?: Readonly<Record<string, string>>;
}

/** Whether the lock matches the book: absent, unreadable, broken by the book, equal, or to be rewritten. */
export type LockState = 'absent' | 'invalid' | 'breaking' | 'matched' | 'differs';

/** A lock that cannot be read, with the line and column at fault when known. */
export class LockError extends Error {
  constructor(
    message: string,
    readonly line?: number,
    readonly column?: number,
  ) {
    super(message);
    this.name = 'LockError';
  }
}

/** Where an id of the compiled book is defined. */
interface Definition {
  readonly kind: LockKind;
  readonly file: string;
  readonly line?: number;
  readonly directive?: string;
  /** For an answer, its exercise's id. */
  readonly exercise?: string;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const byCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);
const jsonKeyLine = (id: string) => new RegExp(`^\\s*${escapeRegExp(JSON.stringify(id))}\\s*:`);
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const lineOfPosition = (text: string, position: number): { line: number; column: number } => {
  const before = text.slice(0, position);
  const line = before.split('\n').length;
  return { line, column: position - (before.lastIndexOf('\n') + 1) + 1 };
};
const firstLine = (text: string, test: (line: string) => boolean): number | undefined => {
  const index = text.split(/\r?\n/).findIndex(test);
  return index < 0 ? undefined : index + 1;
};
/** A line that could stand in a JSON object written one entry a line. */
const JSON_OBJECT_LINE =
  /^\s*(?:[{}[\],]\s*,?|"(?:[^"\\]|\\.)*"\s*:.*|"(?:[^"\\]|\\.)*"\s*,?|-?\d[\d.eE+-]*\s*,?|true\s*,?|false\s*,?|null\s*,?)?\s*$/;

/** Parses JSON, reading a comma before "}" or "]" as if it were not there. */
function parseLenient(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    // Each trailing comma becomes a space, so positions in the parser's message stay the text's own.
    const relaxed = text.replace(/,(\s*[}\]])/g, ' $1');
    try {
      return JSON.parse(relaxed);
    } catch (e) {
      const raw = e instanceof Error ? e.message : String(e);
      const reason = raw
        .replace(/\s*\(line \d+ column \d+\)/, '')
        .replace(/\s+in JSON at position \d+/, '')
        .replace(/\s+at position \d+/, '')
        .trim();
      const lineColumn = /\(line (\d+) column (\d+)\)/.exec(raw);
      const position = /at position (\d+)/.exec(raw);
      if (lineColumn) throw new LockError(`fenn.lock is not valid JSON (${reason})`, +lineColumn[1], +lineColumn[2]);
      if (position) {
        const at = lineOfPosition(text, Number(position[1]));
        throw new LockError(`fenn.lock is not valid JSON (${reason})`, at.line, at.column);
      }
      throw new LockError(
        `fenn.lock is not valid JSON (${reason})`,
        firstLine(text, (l) => !JSON_OBJECT_LINE.test(l)),
      );
    }
  }
}

/** Reads and validates a lock; the first fault throws a LockError. */
export function readLock(text: string): Lock {
  const value = parseLenient(text);
  if (!isRecord(value) || value.format !== 'fenn.lock') {
    throw new LockError('fenn.lock does not start with "format": "fenn.lock"', 1);
  }
  if (value.version !== 1) {
    const v = value.version;
    throw new LockError(
      typeof v === 'number' && v > 1
        ? `fenn.lock has version ${v}, newer than this fenn understands (1)`
        : `fenn.lock has an unknown version ${JSON.stringify(v) ?? 'undefined'}`,
    );
  }
  if (typeof value.book !== 'string') throw new LockError('fenn.lock has no "book" id');
  if (!isRecord(value.ids)) throw new LockError('fenn.lock has no "ids" map');
  if (value.released !== undefined) {
    if (!isRecord(value.released) || !Object.values(value.released).every((t) => typeof t === 'string')) {
      throw new LockError(
        `fenn.lock's "released" must map each released chapter's id to its title`,
        firstLine(text, (l) => /^\s*"released"\s*:/.test(l)),
      );
    }
  }
  for (const [id, kind] of Object.entries(value.ids)) {
    const bare = typeof kind === 'string' ? kind.replace(/^retired:/, '') : undefined;
    if (bare === undefined || !(LOCK_KINDS as readonly string[]).includes(bare)) {
      throw new LockError(
        `fenn.lock gives "${id}" the unknown kind ${JSON.stringify(kind)}`,
        firstLine(text, (l) => l.includes(JSON.stringify(id))),
      );
    }
  }
  return value as unknown as Lock;
}

/** The ids of a compiled book with where each is defined, the first kind found for an id winning. */
function definitions(context: CheckContext): Map<string, Definition> {
  const found = new Map<string, Definition>();
  const add = (id: unknown, definition: Definition) => {
    if (typeof id !== 'string' || id === '' || id.endsWith('/') || found.has(id)) return;
    found.set(id, definition);
  };
  const graph = context.book.graph as { concepts?: Record<string, unknown> } | undefined;
  for (const id of Object.keys(graph?.concepts ?? {})) {
    add(id, { kind: 'concept', file: 'graph.yml', line: context.yamlKeyLine('graph.yml', id) });
  }
  const lineOf = (node: ContentNode) => node.position?.start?.line;
  const visit = (nodes: readonly ContentNode[], file: string): void => {
    for (const node of nodes) {
      if (!isNode(node)) continue;
      const line = lineOf(node);
      switch (node.type) {
        case 'fenn:exercise': {
          const id = String(node.id ?? '');
          const directive = `exercise ${id}`;
          add(id, { kind: 'exercise', file, line, directive });
          for (const answer of context.answersOf(node)) {
            add(`${id}/${String(answer.id ?? '')}`, {
              kind: 'answer',
              file,
              line: lineOf(answer) ?? line,
              directive,
              exercise: id,
            });
          }
          continue;
        }
        case 'fenn:gate':
        case 'fenn:explore':
          add(node.id, {
            kind: node.type.slice(5) as LockKind,
            file,
            line,
            directive: `${node.type.slice(5)} ${String(node.id)}`,
          });
          break;
        case 'fenn:check':
          add(node.id, { kind: 'check', file, line, directive: `check ${String(node.answerType ?? '')}` });
          break;
        case 'fenn:cell':
          for (const prediction of Array.isArray(node.predicts) ? node.predicts.filter(isNode) : []) {
            add(prediction.id, {
              kind: 'prediction',
              file,
              line: lineOf(prediction) ?? line,
              directive: `predict ${String(prediction.id)}`,
            });
          }
          break;
      }
      visit(childNodes(node), file);
    }
  };
  for (const chapter of context.book.chapters) visit(chapter.children, chapter.file);
  return new Map([...found].sort(([a], [b]) => byCodeUnits(a, b)));
}

/** The ids of the compiled book with their kinds, sorted by id. */
export function lockedIds(context: CheckContext): Map<string, LockKind> {
  return new Map([...definitions(context)].map(([id, d]) => [id, d.kind]));
}

/** The ids a build would write: the book's, plus the lock's others, retired. */
export function mergedIds(context: CheckContext, lock: Lock): Map<string, string> {
  const merged = new Map<string, string>(lockedIds(context));
  for (const [id, kind] of Object.entries(lock.ids)) {
    if (!merged.has(id)) merged.set(id, kind.startsWith('retired:') ? kind : `retired:${kind}`);
  }
  return new Map([...merged].sort(([a], [b]) => byCodeUnits(a, b)));
}

const article = (word: string) => (/^[aeiou]/i.test(word) ? 'an' : 'a');

const whatOf = (id: string, kind: string): string => {
  if (kind === 'answer') {
    const slash = id.indexOf('/');
    return `answer "${id.slice(slash + 1)}" of exercise "${id.slice(0, slash)}"`;
  }
  return `${kind} "${id}"`;
};

const RESTORE: Record<LockKind, (id: string) => string> = {
  concept: (id) => `restore the concept ${id} in graph.yml (its title may change; its id may not)`,
  answer: (id) => {
    const slash = id.indexOf('/');
    return `restore :id: ${id.slice(slash + 1)} on that {answer} of exercise "${id.slice(0, slash)}" (change its text freely, never its id)`;
  },
  check: (id) => `restore :id: ${id} on the {check} (change its text freely, never its id)`,
  prediction: (id) => `restore :id: ${id} on that {predict} after its {cell} (change its text freely, never its id)`,
  gate: (id) => `restore the id in :::{gate} ${id} (change its text freely, never its id)`,
  exercise: (id) => `restore the id in ::::{exercise} ${id} (change its text freely, never its id)`,
  explore: (id) => `restore the id in ::::{explore} ${id} (change its text freely, never its id)`,
};

const sameEntries = (a: ReadonlyMap<string, string>, b: Readonly<Record<string, string>>): boolean => {
  const keys = Object.keys(b);
  return keys.length === a.size && keys.every((k) => a.get(k) === b[k]);
};

/**
 * The lock rules: an unreadable lock, a changed book id, and every published id that was
 * removed, changed kind or was reused after retiring; gives the lock's state.
 */
export function checkLock(context: CheckContext, released: Readonly<Record<string, string>> | undefined): LockState {
  const file = context.files.lock;
  if (!file) return 'absent';
  let lock: Lock;
  try {
    lock = readLock(file.content);
  } catch (e) {
    if (!(e instanceof LockError)) throw e;
    const at = e.line === undefined ? '' : ` at line ${e.line}`;
    context.report({
      severity: 'error',
      rule: 'lock-invalid',
      file: 'fenn.lock',
      line: e.line ?? 1,
      column: e.column,
      message: e.message,
      fix: `correct fenn.lock${at}, or restore it from version control (git checkout fenn.lock); it records every permanent id, so fenn build never rewrites a lock it cannot read`,
    });
    return 'invalid';
  }
  let breaking = false;
  const manifestId = (context.book.manifest as { id?: unknown } | undefined)?.id;
  if (typeof manifestId === 'string' && manifestId !== lock.book) {
    breaking = true;
    context.error(
      'lock-book-changed',
      'fenn.lock',
      context.findLine('fenn.lock', '"book"'),
      `fenn.lock belongs to book "${lock.book}", but book.yml now says "${manifestId}"; a book id is stable forever and learner progress is keyed by it`,
      `restore id: ${lock.book} in book.yml; a different book needs its own folder`,
    );
  }
  const defined = definitions(context);
  const bookHasErrors = (context.book.diagnostics ?? []).some((d) => d.severity === 'error');
  const reportAt = (definition: Definition | undefined, rule: string, message: string, fix: string) => {
    if (!definition) {
      context.error(rule, 'fenn.lock', undefined, message, fix);
      return;
    }
    context.error(rule, definition.file, definition.line, message, fix, definition.directive);
  };
  const entries = Object.entries(lock.ids).sort(([a], [b]) => byCodeUnits(a, b));
  for (const [id, recorded] of entries) {
    const retired = recorded.startsWith('retired:');
    const k = recorded.replace(/^retired:/, '') as LockKind;
    const now = defined.get(id);
    if (retired) {
      if (now) {
        breaking = true;
        reportAt(
          now,
          'id-reused',
          `${whatOf(id, now.kind)} reuses an id that fenn.lock marks as retired (it was ${article(k)} ${k}); ids are never reused, because learners' recorded progress for the old ${k} would attach to this ${now.kind}`,
          `give this ${now.kind} a new id`,
        );
      }
      continue;
    }
    if (!now) {
      if (bookHasErrors) continue;
      if (k === 'answer') {
        const exercise = id.slice(0, id.indexOf('/'));
        if (!defined.has(exercise)) {
          // Reported with its exercise; it breaks only when the exercise itself is not retired.
          if (!(lock.ids[exercise] ?? '').startsWith('retired:')) breaking = true;
          continue;
        }
      }
      breaking = true;
      let what = whatOf(id, k);
      let retireNote = '';
      if (k === 'exercise') {
        const answers = Object.keys(lock.ids).filter((other) => other.startsWith(`${id}/`)).length;
        if (answers === 1) what += ' (with its answer)';
        else if (answers > 1) what += ` (with its ${answers} answers)`;
        retireNote = ' (its answers are retired with it)';
      }
      context.error(
        'lock-id-removed',
        'fenn.lock',
        context.findLine('fenn.lock', jsonKeyLine(id)),
        `breaking change: ${what} is in fenn.lock but no longer in the book, and learner progress is keyed by it`,
        `${RESTORE[k](id)}. To retire it on purpose, change "${k}" to "retired:${k}" on this line of fenn.lock${retireNote}: the id is then never used again, and learners' history for it is archived, not deleted (SPEC 12)`,
      );
      continue;
    }
    if (now.kind !== k) {
      breaking = true;
      const n = now.kind;
      reportAt(
        now,
        'lock-kind-changed',
        `breaking change: "${id}" was ${article(k)} ${k} in fenn.lock and is now ${article(n)} ${n}; learner progress recorded for the ${k} would be read as the ${n}'s`,
        `give the ${n} a new id and keep "${id}" for the ${k}`,
      );
    }
  }
  if (breaking) return 'breaking';
  const merged = mergedIds(context, lock);
  const releasedSame =
    released === undefined ||
    (lock.released !== undefined && sameEntries(new Map(Object.entries(released)), lock.released));
  return sameEntries(merged, lock.ids) && releasedSame ? 'matched' : 'differs';
}

const BLOCK_LISTS = [
  ['exercises', 'exercise'],
  ['explores', 'explore'],
  ['gates', 'gate'],
  ['checks', 'check'],
] as const;

/** Reports each block whose id is also a concept's: ids are unique within a book. */
export function conceptBlockIds(context: CheckContext): void {
  const graph = context.book.graph as { concepts?: Record<string, unknown> } | undefined;
  const concepts = graph?.concepts ?? {};
  const seen = new Set<string>();
  for (const [list, kind] of BLOCK_LISTS) {
    for (const { node, file } of context[list]) {
      const id = typeof node.id === 'string' ? node.id : '';
      if (id === '' || seen.has(id)) continue;
      seen.add(id);
      if (!Object.hasOwn(concepts, id)) continue;
      const directive = kind === 'check' ? `check ${String(node.answerType ?? '')}` : `${kind} ${id}`;
      context.error(
        'id-duplicate',
        file,
        node.position?.start?.line,
        `id "${id}" is both a concept in graph.yml and ${article(kind)} ${kind}`,
        `ids are unique within a book (SPEC 4.3); rename the ${kind}, for example "${id}-${kind}"`,
        directive,
      );
    }
  }
}
