// Small rules of the book model that many screens share: chapter keys and numbers,
// titles, capabilities, quoted option texts, alphabets, input and working modes,
// plain text of nodes and TeX, slugs and the element anchors of a chapter.
import {
  type AnswerType,
  type ContentNode,
  type InputMode,
  type WorkingMode,
  NEVER_SHOWN,
  childNodes,
  isNode,
  isWorkingLevel,
  walk,
} from './content';
import type { Manifest } from './book';
import { parseCapability } from './capability';

/** The longest book description the library panel shows. */
export const descriptionLimit = 1500;
/** The description limit under its constant name. */
export const DESCRIPTION_LIMIT = descriptionLimit;

/** The chapter key of a path: its last segment without ".md", in NFC. */
export function chapterKey(text: string): string {
  const last = text.slice(text.lastIndexOf('/') + 1);
  return (last.endsWith('.md') ? last.slice(0, -3) : last).normalize('NFC');
}
/** The chapter key of a path, under the name the pages use. */
export const chapterIdOfPath = chapterKey;

/** Whether the chapter key of `path` equals that of some entry of `list`. */
export function inChapterList(path: string, list: readonly string[] | undefined): boolean {
  if (!list) return false;
  const key = chapterKey(path);
  return list.some((entry) => chapterKey(entry) === key);
}

/** Whether a chapter is a reprint: its running text is another author's, as the book lists by chapter id. */
export function reprintRule(path: string, reprint: readonly string[] | undefined): boolean {
  return inChapterList(path, reprint);
}

type ManifestLike = Pick<Manifest, 'front' | 'back' | 'series' | 'packaged'>;

/** The manifest's front matter followed by its back matter, or undefined when both are empty. */
export function frontAndBack(manifest: Pick<Manifest, 'front' | 'back'>): string[] | undefined {
  const all = [...(manifest.front ?? []), ...(manifest.back ?? [])];
  return all.length > 0 ? all : undefined;
}

/** The number of a book's first chapter: its series' first chapter, else 1. */
export function firstChapterNumber(manifest: Pick<Manifest, 'series'>): number {
  return manifest.series?.firstChapter ?? 1;
}
/** The first chapter number under the name the library uses. */
export const seriesFirstChapter = firstChapterNumber;

type ChapterRef = string | { file: string };
const fileOf = (c: ChapterRef) => (typeof c === 'string' ? c : c.file);

/**
 * The number of each chapter (undefined for front and back matter), given the
 * chapters in book order and the manifest. Also callable as
 * `chapterNumbers(files, unnumbered, first)`, counting from `first` and skipping the
 * unnumbered chapters.
 */
export function chapterNumbers(chapters: readonly ChapterRef[], manifest: ManifestLike): (number | undefined)[];
/** The form that names the unnumbered chapters and the first number itself. */
export function chapterNumbers(
  chapters: readonly ChapterRef[],
  unnumbered?: readonly string[],
  first?: number,
): (number | undefined)[];
export function chapterNumbers(
  chapters: readonly ChapterRef[],
  second?: ManifestLike | readonly string[],
  first?: number,
): (number | undefined)[] {
  const asManifest = second !== undefined && !Array.isArray(second) ? (second as ManifestLike) : undefined;
  const unnumbered = new Set(
    (asManifest ? (frontAndBack(asManifest) ?? []) : ((second as readonly string[] | undefined) ?? [])).map(chapterKey),
  );
  const numbers = asManifest?.packaged?.numbers ?? {};
  let counter = (asManifest ? firstChapterNumber(asManifest) : (first ?? 1)) - 1;
  return chapters.map((chapter) => {
    const key = chapterKey(fileOf(chapter));
    if (unnumbered.has(key)) return undefined;
    counter += 1;
    return Object.prototype.hasOwnProperty.call(numbers, key) ? numbers[key] : counter;
  });
}

/** For a book still being released: the released chapters and, when shown, the announced total. */
export function releaseCounts(
  chapters: readonly ChapterRef[],
  manifest: ManifestLike,
): { released: number; total?: number } | undefined {
  const packaged = manifest.packaged;
  if (packaged?.status !== 'in-progress') return undefined;
  const released = chapterNumbers(chapters, manifest).filter((n) => n !== undefined).length;
  return packaged.showComing ? { released, total: released + packaged.coming.length } : { released };
}

/** The same, from the manifest's own chapter list. */
export function inProgressInfo(manifest: Manifest): { released: number; total?: number } | undefined {
  return releaseCounts(
    manifest.chapters.map((c) => c.id ?? c.content.replace(/^content\//, '').replace(/\.json$/, '')),
    manifest,
  );
}

/** The key of a book's series and edition ("series#edition"), when the book is in a series. */
export function seriesKey(manifest: Pick<Manifest, 'series' | 'edition'>): string | undefined {
  return manifest.series ? `${manifest.series.id}#${manifest.edition ?? 1}` : undefined;
}

/** A book's title with its subtitle. */
export function fullTitle(manifest: Pick<Manifest, 'title' | 'subtitle'>): string {
  return manifest.subtitle ? `${manifest.title}: ${manifest.subtitle}` : manifest.title;
}

/** "name@version" read from a capability text, or undefined. */
export { parseCapability };
/** Reads a capability text under the name the checkers use. */
export const readCapability = parseCapability;

/** The status of an attempt from its parts' verdicts. */
export function attemptStatus(partVerdicts: readonly { status: string }[]): string {
  if (partVerdicts.some((v) => v.status === 'grader-error')) return 'grader-error';
  return partVerdicts.find((v) => v.status !== 'pass')?.status ?? 'pass';
}

const QUOTES = new Set(['"', "'"]);

/**
 * Reads a quoted text from the start of `t`: the unescaped content and where the
 * closing quote stands, or undefined when it never closes or escapes something
 * other than a quote or a backslash.
 */
function readQuoted(t: string): { inner: string; close: number } | undefined {
  const q = t[0];
  if (!QUOTES.has(q)) return undefined;
  let inner = '';
  for (let i = 1; i < t.length; i++) {
    const c = t[i];
    if (c === '\\') {
      const next = t[i + 1];
      if (next !== '"' && next !== "'" && next !== '\\') return undefined;
      inner += next;
      i++;
    } else if (c === q) return { inner, close: i };
    else inner += c;
  }
  return undefined;
}

/** Whether a text begins with a quotation mark. */
export function startsQuoted(text: string): boolean {
  return QUOTES.has(text.trim()[0]);
}

/** The content of a text that is exactly one quoted text, or undefined. */
export function quotedText(text: string): string | undefined {
  const t = text.trim();
  const q = readQuoted(t);
  return q && q.close === t.length - 1 ? q.inner : undefined;
}
/** The content of a quoted text, under its shorter name. */
export const unquote = quotedText;

/** Whether a quoted text closes before the end and non-blank text follows it. */
export function quotedWithRest(text: string): boolean {
  const t = text.trim();
  const q = readQuoted(t);
  return q !== undefined && t.slice(q.close + 1).trim() !== '';
}
/** Whether a quoted text is followed by more, under its other name. */
export const quotedWithMore = quotedWithRest;

const NAMED_ALPHABETS: Record<string, string> = {
  binary: '01',
  digits: '0-9',
  decimal: '0-9',
  hex: '0-9A-Fa-f',
  letters: 'A-Za-z',
  upper: 'A-Z',
  lower: 'a-z',
  alnum: 'A-Za-z0-9',
};

/** The characters a text answer may use, or why the alphabet cannot be read. */
export type Alphabet =
  { ok: true; chars: string; has: (ch: string) => boolean } | { ok: false; message: string; fix: string };

/** The characters a text answer may use, from a named alphabet or a list with ranges. */
export function alphabet(text: string): Alphabet {
  const trimmed = text.trim();
  const name = trimmed.toLowerCase();
  const list = Object.hasOwn(NAMED_ALPHABETS, name) ? NAMED_ALPHABETS[name] : trimmed;
  const cps = [...list];
  if (cps.length === 0) {
    return {
      ok: false,
      message: 'the alphabet is empty',
      fix: 'name one (binary, digits, decimal, hex, letters, upper, lower, alnum) or list its characters, such as A-Z',
    };
  }
  const singles = new Set<number>();
  const ranges: [number, number][] = [];
  for (let i = 0; i < cps.length; i++) {
    if (cps[i + 1] === '-' && i + 2 < cps.length) {
      const from = cps[i].codePointAt(0) as number;
      const to = cps[i + 2].codePointAt(0) as number;
      if (to < from)
        return {
          ok: false,
          message: `the range ${cps[i]}-${cps[i + 2]} is reversed`,
          fix: `write ${cps[i + 2]}-${cps[i]}`,
        };
      ranges.push([from, to]);
      i += 2;
    } else singles.add(cps[i].codePointAt(0) as number);
  }
  const has = (ch: string) => {
    const cp = ch.codePointAt(0);
    if (cp === undefined || [...ch].length !== 1) return false;
    return singles.has(cp) || ranges.some(([a, b]) => cp >= a && cp <= b);
  };
  return { ok: true, chars: list, has };
}
/** Reads an alphabet, under the name the checkers use. */
export const readAlphabet = alphabet;

const optionText = (part: ContentNode, name: string): string | undefined => {
  const options = part.options;
  const v = typeof options === 'object' && options !== null ? (options as Record<string, unknown>)[name] : undefined;
  const raw = v ?? part[name];
  return typeof raw === 'string' ? raw : undefined;
};

/** The input mode of an answer part. */
export function inputMode(part: ContentNode): InputMode {
  const type = part.answerType as AnswerType;
  if (!['number', 'fraction', 'table', 'point', 'vector'].includes(type)) return 'expression';
  const input = optionText(part, 'input')?.trim();
  if (input === 'numeral')
    return type === 'number' || type === 'fraction' || type === 'table' ? 'numeral' : 'expression';
  if (input === 'value') return 'value';
  return 'expression';
}

const ownWorking = (node: ContentNode): WorkingMode => (isWorkingLevel(node.working) ? node.working : 'plain');

/** The working mode of an exercise, a self-check or a prediction. */
export function workingMode(node: ContentNode): WorkingMode {
  if (node.type === 'fenn:exercise') {
    const hasStarter = childNodes(node).some((c) => c.type === 'fenn:starter');
    return node.grader !== undefined || hasStarter ? 'off' : ownWorking(node);
  }
  if (node.type === 'fenn:predict') return node.answerType === 'number' ? ownWorking(node) : 'off';
  return ownWorking(node);
}

/** The text of a node: computed values show their expression, formulas their TeX. */
export function plainText(node: ContentNode): string {
  // Work list of texts and nodes still to write, last first: no recursion, however deep the
  // chapter nests.
  const todo: (string | ContentNode)[] = [node];
  let out = '';
  while (todo.length > 0) {
    const item = todo.pop() as string | ContentNode;
    if (typeof item === 'string') {
      out += item;
      continue;
    }
    if (item.type === 'fenn:x') {
      out += typeof item.expr === 'string' ? item.expr : '';
      continue;
    }
    const parts: (string | ContentNode)[] = [];
    if (item.type === 'fenn:xmath') {
      const pieces = Array.isArray(item.tex) ? (item.tex as unknown[]) : [];
      const values = childNodes(item);
      pieces.forEach((piece, i) => {
        parts.push(typeof piece === 'string' ? piece : '');
        if (i < values.length) parts.push(values[i]);
      });
      for (let i = pieces.length; i < values.length; i++) parts.push(values[i]);
    } else if (typeof item.value === 'string') {
      out += item.value;
      continue;
    } else {
      for (const child of childNodes(item)) parts.push(child);
    }
    for (let i = parts.length - 1; i >= 0; i--) todo.push(parts[i]);
  }
  return out;
}

/** An address name: lower case, accents removed, other runs replaced by "-". */
export function slug(text: string): string {
  return text
    .toLowerCase()
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}

/** The element ids of a chapter's headings, cells and labelled nodes. */
export interface Anchors {
  /** Every id taken in the chapter. */
  taken: Set<string>;
  headings: Map<ContentNode, string>;
  cells: Map<ContentNode, string>;
  /** Targets whose label a heading took. */
  targetsTaken: Set<ContentNode>;
}

const BLOCK_KINDS: Record<string, string> = {
  'fenn:exercise': 'exercise',
  'fenn:explore': 'explore',
  'fenn:check': 'check',
  'fenn:gate': 'gate',
};
const blockKind = (node: ContentNode) => (Object.hasOwn(BLOCK_KINDS, node.type) ? BLOCK_KINDS[node.type] : undefined);
const LABELLED = new Set(['mystTarget', 'math', 'fenn:xmath', 'container', 'image']);
const label = (node: ContentNode) => (typeof node.label === 'string' && node.label !== '' ? node.label : undefined);

/** The element ids of a chapter's nodes. */
export function anchors(children: readonly ContentNode[]): Anchors {
  const result: Anchors = { taken: new Set(), headings: new Map(), cells: new Map(), targetsTaken: new Set() };
  walk(children, (node) => {
    const kind = blockKind(node);
    if (kind && typeof node.id === 'string' && node.id !== '') result.taken.add(`${kind}-${node.id}`);
    if (LABELLED.has(node.type) && label(node)) result.taken.add(label(node) as string);
  });
  let cell = 0;
  walk(children, (node, siblings, index) => {
    if (node.type === 'fenn:cell') result.cells.set(node, `fenn-cell-${++cell}`);
    if (node.type !== 'heading') return;
    let before = index - 1;
    const kindAt = (i: number) => (isNode(siblings[i]) ? siblings[i].type : undefined);
    while (before >= 0 && (kindAt(before) === 'comment' || kindAt(before) === 'mystComment')) before--;
    const target = before >= 0 && kindAt(before) === 'mystTarget' ? siblings[before] : undefined;
    if (target && label(target)) {
      result.headings.set(node, label(target) as string);
      result.targetsTaken.add(target);
      return;
    }
    const base = slug(plainText(node)) || 'section';
    let id = base;
    for (let n = 2; result.taken.has(id); n++) id = `${base}-${n}`;
    result.taken.add(id);
    result.headings.set(node, id);
  });
  return result;
}

/** The element id a node is shown under, if it has one. */
export function anchorId(node: ContentNode, anchorsOf: Anchors): string | undefined {
  const kind = blockKind(node);
  if (kind) return typeof node.id === 'string' && node.id !== '' ? `${kind}-${node.id}` : undefined;
  switch (node.type) {
    case 'heading':
      return anchorsOf.headings.get(node);
    case 'fenn:cell':
      return anchorsOf.cells.get(node);
    case 'mystTarget':
      return anchorsOf.targetsTaken.has(node) || node.attached === true ? undefined : label(node);
    case 'math':
      return label(node);
    case 'fenn:xmath':
      return node.display === true ? label(node) : undefined;
    case 'container':
      return node.kind === 'figure' && node.enumerator !== undefined ? label(node) : undefined;
    case 'image':
      return node.enumerator !== undefined ? label(node) : undefined;
    default:
      return undefined;
  }
}

/** Whether a node takes part in the reading order (marks and page turning). */
export function isVisible(node: ContentNode, anchorsOf: Anchors): boolean {
  if (NEVER_SHOWN.has(node.type)) return false;
  if (node.type === 'mystTarget') return !anchorsOf.targetsTaken.has(node) && node.attached !== true;
  return true;
}

export { texToText } from './tex';
