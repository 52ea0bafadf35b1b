// Numbers and cross references across a book's chapters: figures, explores, labelled
// formulas and exercises are numbered per chapter, every label and block id is
// registered, and each {ref} and {numref} is resolved or explained.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import { chapterKey, chapterNumbers } from '../reader/package/model';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import { ChapterDraft, type ChapterNodes } from './chapter-draft';
import { nearestName } from './split';

/** A chapter's nodes as the numbering and reference steps read them, for callers of this module. */
export type { ChapterNodes } from './chapter-draft';

/** What a label or block id names. */
export interface Target {
  file: string;
  kind: 'section' | 'equation' | 'figure' | 'exercise' | 'explore' | 'check' | 'gate';
  label: string;
  title?: string;
  enumerator?: string;
  number?: string;
  tex?: string;
}

const KIND_WORDS: Record<Target['kind'], string> = {
  section: 'the section',
  equation: 'the formula',
  figure: 'the figure',
  exercise: 'the exercise',
  explore: 'the explore',
  check: 'the check',
  gate: 'the checkpoint',
};

const BLOCK_KINDS: Record<string, Target['kind']> = {
  'fenn:exercise': 'exercise',
  'fenn:explore': 'explore',
  'fenn:check': 'check',
  'fenn:gate': 'gate',
};

const IMAGE_PARENTS = new Set([
  'root',
  'block',
  'fenn:exercise',
  'fenn:check',
  'fenn:gate',
  'admonition',
  'blockquote',
]);
const UNNUMBERED_INSIDE = new Set([
  'fenn:explore',
  'fenn:predict',
  'fenn:hint',
  'fenn:solution',
  'fenn:wrong',
  'footnoteDefinition',
]);
const isComment = (node: ContentNode) => node.type === 'comment' || node.type === 'mystComment';
const lineOf = (node: ContentNode) => node.position?.start?.line;
const text = (value: unknown) => (typeof value === 'string' && value.trim() !== '' ? value : undefined);

interface Entry {
  target: Target;
  line?: number;
  places: string[];
}

/** Every label of the book, compared ignoring case. */
class Registry {
  private readonly entries = new Map<string, Entry>();
  /** Every label as written, in registration order, for suggestions. */
  readonly all: string[] = [];

  register(label: string, target: Target, line: number | undefined): void {
    this.all.push(label);
    const key = label.toLowerCase();
    const entry = this.entries.get(key);
    if (!entry) {
      this.entries.set(key, { target, line, places: [] });
      return;
    }
    const stored = entry.target;
    if (stored.file === target.file && stored.kind === target.kind && stored.label === target.label) return;
    if (entry.places.length === 0) entry.places.push(placeOf(stored, entry.line));
    entry.places.push(placeOf(target, line));
  }

  find(label: string): Entry | undefined {
    return this.entries.get(label.toLowerCase());
  }
}

function placeOf(target: Target, line: number | undefined): string {
  return `${KIND_WORDS[target.kind]} at ${target.file}${line !== undefined ? `:${line}` : ''}`;
}

/** The text of a heading, its formulas as their TeX. */
function headingText(node: ContentNode): string {
  if (typeof node.value === 'string') return node.value;
  return childNodes(node).map(headingText).join('');
}

/** One label a chapter registers, with what it names and where. */
interface Registration {
  readonly label: string;
  readonly target: Target;
  readonly line?: number;
}

/** A chapter numbered: the new chapter and the labels it registers, in order. */
interface Numbered {
  readonly chapter: ChapterNodes;
  readonly registrations: readonly Registration[];
}

/**
 * Each chapter's numbering by the chapter it was made from and its number. A chapter is never
 * changed once compiled, and its numbering depends on nothing else, so an unchanged chapter of
 * the next compile (the very object the compiler's cache hands back) is numbered once.
 */
const numberedBefore = new WeakMap<ChapterNodes, Map<number | undefined, Numbered>>();

function numberedChapter(chapter: ChapterNodes, chapterNumber: number | undefined): Numbered {
  let byNumber = numberedBefore.get(chapter);
  const known = byNumber?.get(chapterNumber);
  if (known) return known;
  const draft = new ChapterDraft(chapter);
  const registrations: Registration[] = [];
  numberChapter(draft, chapter.file, chapterNumber, (label, target, line) =>
    registrations.push({ label, target, ...(line !== undefined ? { line } : {}) }),
  );
  const result = { chapter: draft.result(), registrations };
  if (!byNumber) numberedBefore.set(chapter, (byNumber = new Map()));
  byNumber.set(chapterNumber, result);
  return result;
}

/** A cross reference of a chapter: the path to it from the top level and its line (or its parent's). */
interface ReferencePlace {
  readonly path: readonly ContentNode[];
  readonly line?: number;
}

/** The cross references of each numbered chapter's top level; a numbered chapter is kept, so it is walked once. */
const referencesBefore = new WeakMap<readonly ContentNode[], readonly ReferencePlace[]>();

function referencesOf(top: readonly ContentNode[]): readonly ReferencePlace[] {
  const known = referencesBefore.get(top);
  if (known) return known;
  const found: ReferencePlace[] = [];
  const visit = (nodes: readonly ContentNode[], above: readonly ContentNode[], parentLine: number | undefined) => {
    for (const node of nodes) {
      const path = [...above, node];
      const line = lineOf(node) ?? parentLine;
      if (node.type === 'crossReference') found.push({ path, ...(line !== undefined ? { line } : {}) });
      visit(childNodes(node), path, line);
    }
  };
  visit(top, [], undefined);
  referencesBefore.set(top, found);
  return found;
}

/** Numbers one chapter's figures, formulas and exercises and registers its targets. */
function numberChapter(
  draft: ChapterDraft,
  file: string,
  chapterNumber: number | undefined,
  register: (label: string, target: Target, line: number | undefined) => void,
): void {
  const counters = { formula: 0, figure: 0, exercise: 0 };
  let pending: { target: Target; node: ContentNode; path: readonly ContentNode[] } | undefined;
  const next = (counter: keyof typeof counters) => `${chapterNumber}.${++counters[counter]}`;

  const walk = (
    nodes: readonly ContentNode[],
    above: readonly ContentNode[],
    parentType: string,
    numberedPlace: boolean,
  ): void => {
    for (const node of nodes) {
      const path = [...above, node];
      const line = lineOf(node);
      if (node.type === 'mystTarget' && text(node.label)) {
        const target: Target = { file, kind: 'section', label: node.label as string };
        register(target.label, target, line);
        pending = { target, node, path };
        continue;
      }
      if (node.type === 'heading' && pending) pending.target.title = headingText(node).trim();

      const figureLike =
        numberedPlace &&
        (node.type === 'fenn:explore' ||
          (node.type === 'container' && node.kind === 'figure') ||
          (node.type === 'image' && IMAGE_PARENTS.has(parentType)));
      let exploreTarget: Target | undefined;
      // The number given here, read again below: the write went to the draft, not to this node.
      let enumerator = typeof node.enumerator === 'string' ? node.enumerator : undefined;
      if (figureLike) {
        const number = chapterNumber !== undefined ? next('figure') : undefined;
        if (number !== undefined) {
          draft.write(path).enumerator = number;
          enumerator = number;
        }
        const numbered = number !== undefined ? { enumerator: `Figure ${number}`, number } : {};
        if (node.type === 'fenn:explore') {
          if (text(node.id) && pending) {
            Object.assign(pending.target, { kind: 'explore', label: node.id, title: node.id }, numbered);
            exploreTarget = pending.target;
          }
        } else {
          const own = text(node.label) ?? text(node.identifier);
          if (pending) {
            if (own === undefined) {
              const written = draft.write(path);
              written.label = pending.target.label;
              written.identifier = pending.target.label;
            }
            draft.write(pending.path).attached = true;
            Object.assign(pending.target, { kind: 'figure', label: own ?? pending.target.label }, numbered);
            if (own !== undefined) register(own, pending.target, line);
          } else if (own !== undefined) {
            register(own, { file, kind: 'figure', label: own, ...numbered }, line);
          }
        }
      }
      if (!isComment(node)) pending = undefined;

      const display = node.type === 'math' || (node.type === 'fenn:xmath' && node.display === true);
      if (display && text(node.label)) {
        const target: Target = { file, kind: 'equation', label: node.label as string };
        if (node.type === 'math' && typeof node.value === 'string') target.tex = node.value;
        if (chapterNumber !== undefined) {
          const number = next('formula');
          draft.write(path).enumerator = number;
          Object.assign(target, { enumerator: `(${number})`, number });
        }
        register(target.label, target, line);
      }

      const kind = BLOCK_KINDS[node.type];
      if (kind && text(node.id)) {
        const id = node.id as string;
        const target: Target = exploreTarget ?? { file, kind, label: id, title: id };
        if (kind === 'exercise' && chapterNumber !== undefined) {
          const number = next('exercise');
          draft.write(path).enumerator = number;
          Object.assign(target, { enumerator: `Exercise ${number}`, number });
        }
        if (kind === 'explore' && enumerator !== undefined) {
          Object.assign(target, { enumerator: `Figure ${enumerator}`, number: enumerator });
        }
        register(id, target, line);
      }

      const childrenNumbered = numberedPlace && !UNNUMBERED_INSIDE.has(node.type) && !figureLike;
      walk(childNodes(node), path, node.type, childrenNumbered);
    }
  };
  walk(draft.children, [], 'root', true);
}

const WRAPPED = /\s*\((?:%s|\{number\})\)/g;
const LEADING = /^(?:%s|\{number\})[,;:.]?\s*/;
const ANY = /\s*(?:%s|\{number\})/g;

/** The paths to the text nodes below the last node of `path`. */
function textPaths(path: readonly ContentNode[]): ContentNode[][] {
  return childNodes(path[path.length - 1]).flatMap((child) =>
    child.type === 'text' ? [[...path, child]] : textPaths([...path, child]),
  );
}

/** Writes each text node below the reference through `change`; tells whether every text is now blank. */
function rewriteTexts(draft: ChapterDraft, refPath: readonly ContentNode[], change: (text: string) => string): boolean {
  let blank = true;
  for (const path of textPaths(refPath)) {
    const value = change(String(path[path.length - 1].value));
    draft.write(path).value = value;
    if (value.trim() !== '') blank = false;
  }
  return blank;
}

/** Removes the number placeholders of a reference's text; an empty text leaves the reader's default. */
function removePlaceholders(draft: ChapterDraft, refPath: readonly ContentNode[]): void {
  const blank = rewriteTexts(draft, refPath, (t) => t.replace(WRAPPED, '').replace(LEADING, '').replace(ANY, ''));
  if (blank) draft.write(refPath).children = [];
}

function fillNumber(draft: ChapterDraft, refPath: readonly ContentNode[], number: string): void {
  rewriteTexts(draft, refPath, (t) => t.replaceAll('%s', number).replaceAll('{number}', number));
}

/**
 * The book's chapters numbered, with every cross reference resolved; the chapters given are left
 * as they were, and nodes the steps did not change are shared with them.
 */
export function resolveReferences<C extends ChapterNodes>(
  chapters: readonly C[],
  diagnostics: Diagnostic[],
  front: readonly string[] = [],
  back: readonly string[] = [],
  firstNumber = 1,
): C[] {
  const numbers = chapterNumbers(
    chapters.map((c) => c.file),
    [...front, ...back],
    firstNumber,
  );
  const registry = new Registry();
  const drafts = chapters.map((chapter, index) => {
    const { chapter: done, registrations } = numberedChapter(chapter, numbers[index]);
    // Targets are complete once their chapter is numbered, so registering them afterwards, in
    // the order the walk found them, finds the same clashes.
    for (const { label, target, line } of registrations) registry.register(label, target, line);
    return new ChapterDraft(done);
  });
  const frontKeys = new Set(front.map(chapterKey));
  const backKeys = new Set(back.map(chapterKey));

  chapters.forEach((chapter, index) => {
    const draft = drafts[index];
    const error = (rule: string, line: number | undefined, message: string, fix: string, directive: string) =>
      diagnostics.push(diagnostic({ severity: 'error', rule, file: chapter.file, message, line, directive, fix }));
    for (const { path, line } of referencesOf(draft.children)) resolveOne(draft, path, line, error);
  });
  return drafts.map((draft) => draft.result() as C);

  function resolveOne(
    draft: ChapterDraft,
    refPath: readonly ContentNode[],
    line: number | undefined,
    error: (rule: string, line: number | undefined, message: string, fix: string, directive: string) => void,
  ): void {
    const ref = refPath[refPath.length - 1];
    const label = text(ref.label) ?? text(ref.identifier) ?? '';
    const role = typeof ref.kind === 'string' && ref.kind !== '' ? ref.kind : 'ref';
    const isNumref = role === 'numref';
    const entry = registry.find(label);
    if (entry && entry.places.length > 0) {
      error(
        'ref-ambiguous',
        line,
        `the reference to "${label}" could mean ${entry.places.length} places: ${entry.places.join(', ')}`,
        'give each of them a label of its own (labels and block ids are unique in a book, ignoring case)',
        'ref',
      );
      return;
    }
    if (!entry) {
      const near = nearestName(label, registry.all);
      error(
        'ref-unknown',
        line,
        `the reference to "${label}" points at nothing in the book`,
        near !== undefined
          ? `did you mean "${near}"?`
          : 'put a target before the heading or the figure, as "(label)=" on its own line, label a formula with "$$ ... $$ (label)", or refer to an explore or an exercise by its id',
        'ref',
      );
      return;
    }
    const target = entry.target;
    const chapterId = chapterKey(target.file);
    const words = KIND_WORDS[target.kind];
    draft.write(refPath).target = target;
    if (frontKeys.has(chapterId)) {
      if (isNumref) removePlaceholders(draft, refPath);
      error(
        'front-ref',
        line,
        `the reference to "${label}" points into ${chapterId}, which is front matter (book.yml front:): nothing in it is numbered or referred to`,
        `name the front matter in words ("the prologue") instead of {${role}}, or move ${words} into Chapter 1 or a later chapter`,
        role,
      );
      return;
    }
    if (backKeys.has(chapterId) && !(target.kind === 'section' && role === 'ref')) {
      if (isNumref) removePlaceholders(draft, refPath);
      error(
        'back-ref',
        line,
        `the reference to "${label}" points to ${words} in ${chapterId}, which is back matter (book.yml back:): nothing in it is numbered, so only its sections are referred to, by {ref}`,
        'refer to the section it is in with {ref}`its-label` (a (label)= before the heading), or name it in words',
        role,
      );
      return;
    }
    if (!isNumref) return;
    if (target.number !== undefined) {
      fillNumber(draft, refPath, target.number);
      return;
    }
    removePlaceholders(draft, refPath);
    const title = target.kind === 'section' && target.title ? ` "${target.title}"` : '';
    error(
      'ref-no-number',
      line,
      `{numref} puts a number in its words, but "${label}" names ${words}${title}, which has no number (only figures, explores, exercises and labelled formulas are numbered)`,
      `write {ref}\`${label}\` (with words of your own, {ref}\`your words <${label}>\`), or point {numref} at a numbered figure, explore, exercise or formula`,
      'numref',
    );
  }
}

const ID_BLOCKS = new Set(['fenn:exercise', 'fenn:explore', 'fenn:gate', 'fenn:check', 'fenn:predict']);

/** Reports every exercise, explore, gate, check or prediction id used again in the book. */
export function bookIdsUnique(chapters: readonly ChapterNodes[], diagnostics: Diagnostic[]): void {
  const first = new Map<string, string>();
  for (const chapter of chapters) {
    for (const { id, line } of blockIdsOf(chapter.children)) {
      const place = first.get(id);
      if (place === undefined) first.set(id, `${chapter.file}:${line ?? '?'}`);
      else {
        diagnostics.push(
          diagnostic({
            severity: 'error',
            rule: 'id-duplicate',
            file: chapter.file,
            message: `id "${id}" is already used at ${place}`,
            line,
            fix: 'ids are unique within a book and never reused; pick a new one',
          }),
        );
      }
    }
  }
}

/** The block ids of each chapter's top level, in document order; a compiled chapter never changes, so it is walked once. */
const blockIdsBefore = new WeakMap<readonly ContentNode[], readonly { id: string; line?: number }[]>();

function blockIdsOf(top: readonly ContentNode[]): readonly { id: string; line?: number }[] {
  const known = blockIdsBefore.get(top);
  if (known) return known;
  const found: { id: string; line?: number }[] = [];
  const visit = (nodes: readonly ContentNode[]): void => {
    for (const node of nodes) {
      const id = node.id;
      if (ID_BLOCKS.has(node.type) && typeof id === 'string' && id !== '') {
        const line = lineOf(node);
        found.push({ id, ...(line !== undefined ? { line } : {}) });
      }
      visit(childNodes(node));
      if (node.type === 'fenn:cell' && Array.isArray(node.predicts)) visit(node.predicts as ContentNode[]);
    }
  };
  visit(top);
  blockIdsBefore.set(top, found);
  return found;
}
