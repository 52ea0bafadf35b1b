// Labels for the unlabelled ## sections of a chapter: a proposal (the label a sibling edition
// gives the same section, or one made from the heading), the check of a label the author types,
// and the label written into the chapter. A label must be new across the book, its published ids
// and its other language editions, since learners' progress and links are kept under it.
import { SourceConflict, EditorialRefusal } from '../history/editorial-errors';
import { childNodes, type ContentNode } from '../reader/package/content';
import { chapterKey } from '../reader/package/model';
import type { CompiledBook } from '../source/book';
import type { BookFs } from '../source/book-fs';
import type { CompiledChapter } from '../source/chapter';
import { blockIds, unlabelledSections } from '../source/sections';
import { chapterIdOf, loadEditorModel, type OperationContext, textStamp } from './editor-model';

/** What a section's label could be, and where the proposal came from. */
export interface LabelPlan {
  readonly chapter: string;
  readonly file: string;
  readonly line: number;
  readonly title: string;
  /** The names of the book's other language editions found beside it. */
  readonly editions: readonly string[];
  readonly proposal: string;
  readonly from: 'edition' | 'heading';
  readonly edition?: string;
  readonly prefix?: string;
}

/** What a typed label would be: its problem, or the concept it names (or neither). */
export interface LabelCheck {
  readonly problem?: string;
  readonly concept?: string;
}

/** A label written into a chapter. */
export interface AddedLabel {
  readonly chapter: string;
  readonly file: string;
  readonly label: string;
  /** The line of the inserted label, counted from 1. */
  readonly line: number;
  readonly stamp: string;
  readonly message: string;
}

/** One chapter file of a sibling edition: its ## sections' labels in order, and all its labels. */
interface EditionChapter {
  readonly sections: readonly (string | undefined)[];
  readonly labels: ReadonlySet<string>;
}

/** A sibling edition of the same book as far as labels go. */
interface SiblingEdition {
  readonly name: string;
  readonly lockIds: ReadonlyMap<string, string>;
  /** By file name inside chapters/. */
  readonly chapters: ReadonlyMap<string, EditionChapter>;
}

/** The section being labelled and everything a label of it must not collide with. */
interface LabelScene {
  readonly chapter: string;
  readonly file: string;
  readonly section: { readonly title: string; readonly line: number; readonly ordinal: number };
  readonly used: ReadonlyMap<string, string>;
  readonly lockIds: ReadonlyMap<string, string>;
  readonly editions: readonly SiblingEdition[];
  readonly concepts: ReadonlySet<string>;
}

const CYRILLIC: Readonly<Record<string, string>> = {
  а: 'a',
  б: 'b',
  в: 'v',
  г: 'h',
  ґ: 'g',
  д: 'd',
  е: 'e',
  є: 'ie',
  ж: 'zh',
  з: 'z',
  и: 'y',
  і: 'i',
  ї: 'i',
  й: 'i',
  к: 'k',
  л: 'l',
  м: 'm',
  н: 'n',
  о: 'o',
  п: 'p',
  р: 'r',
  с: 's',
  т: 't',
  у: 'u',
  ф: 'f',
  х: 'kh',
  ц: 'ts',
  ч: 'ch',
  ш: 'sh',
  щ: 'shch',
  ь: '',
  ю: 'iu',
  я: 'ia',
  ъ: '',
  ы: 'y',
  э: 'e',
  ё: 'e',
};

const STOP_WORDS = new Set(
  (
    'a an the of and or to in on at by for with from as into onto over under up down out what who whom whose ' +
    'which when where why how is are was were be been being it its this that these those you your yours we our ' +
    'us i me my he she they them their there here do does did not no yes than then so if but about after before ' +
    'between more most less least very can will just one two own same such only also'
  ).split(' '),
);

/** Up to `n` words of a heading for a label: Latin letters and digits, Cyrillic spelled out, small words left out. */
export function labelWords(text: string, n: number): string {
  const latin = [...text.toLowerCase()]
    .map((c) => CYRILLIC[c] ?? c)
    .join('')
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '');
  const words = latin.split(/[^a-z0-9]+/).filter((w) => w !== '');
  const kept = words.filter((w) => !STOP_WORDS.has(w));
  return (kept.length > 0 ? kept : words).slice(0, n).join('-');
}

/** The letters most names start with before a hyphen, when at least half of them do. */
export function commonPrefix(names: readonly string[]): string | undefined {
  const counts = new Map<string, number>();
  for (const name of names) {
    const prefix = /^(\p{L}+)-/u.exec(name)?.[1];
    if (prefix !== undefined) counts.set(prefix, (counts.get(prefix) ?? 0) + 1);
  }
  let best: [string, number] | undefined;
  for (const entry of counts) if (!best || entry[1] > best[1]) best = entry;
  return best && best[1] * 2 >= names.length ? best[0] : undefined;
}

const LABEL_FORM = /^[a-z][a-z0-9]*(-[a-z0-9]+)*$/;
const LABELLED_TYPES = new Set(['mystTarget', 'math', 'fenn:xmath', 'container', 'image', 'table']);
const lastComponent = (dir: string) =>
  dir
    .replace(/[\\/]+$/, '')
    .split(/[\\/]/)
    .pop() ?? dir;

/** Every label and block id of the book, in lower case, with the words that say what holds it. */
function usedNames(book: CompiledBook): Map<string, string> {
  const used = new Map<string, string>();
  for (const chapter of book.chapters) {
    const id = chapterKey(chapter.file);
    const visit = (node: ContentNode) => {
      if (LABELLED_TYPES.has(node.type) && typeof node.label === 'string' && node.label !== '') {
        const key = node.label.toLowerCase();
        if (!used.has(key)) used.set(key, `a label in ${id}`);
      }
      for (const child of childNodes(node)) visit(child);
    };
    chapter.children.forEach(visit);
    for (const block of blockIds(chapter)) {
      const key = block.id.toLowerCase();
      if (!used.has(key)) used.set(key, `the id of ${block.kind} ${block.id} in ${id}`);
    }
  }
  return used;
}

/** The ids of a fenn.lock read as JSON, with their kinds; none when it does not read. */
async function lockIds(fs: BookFs): Promise<Map<string, string>> {
  try {
    const text = await fs.readText('fenn.lock');
    const ids = text === undefined ? undefined : (JSON.parse(text) as { ids?: unknown }).ids;
    if (!ids || typeof ids !== 'object') return new Map();
    return new Map(Object.entries(ids).filter((e): e is [string, string] => typeof e[1] === 'string'));
  } catch {
    return new Map();
  }
}

/** A chapter's labels read line by line: each ## section's label (or none) in order, and every label. */
function chapterLabels(text: string): EditionChapter {
  const sections: (string | undefined)[] = [];
  const labels = new Set<string>();
  let pending: string | undefined;
  let fenced = false;
  for (const line of text.split(/\r?\n/)) {
    const trimmed = line.trim();
    if (/^(```|~~~)/.test(trimmed)) {
      fenced = !fenced;
      pending = undefined;
      continue;
    }
    if (fenced) continue;
    const target = /^\(([^\s()]+)\)=$/.exec(trimmed);
    const named = /^:label:\s+(\S+)/.exec(trimmed);
    if (target) {
      pending = target[1].toLowerCase();
      labels.add(pending);
    } else if (named) {
      labels.add(named[1].toLowerCase());
    } else if (line.startsWith('## ')) {
      sections.push(pending);
      pending = undefined;
    } else if (trimmed !== '' && !trimmed.startsWith('%')) {
      pending = undefined;
    }
  }
  return { sections, labels };
}

/** Whether a book.yml names this book id on its id: line. */
function namesBook(manifest: string, bookId: string): boolean {
  return manifest.split(/\r?\n/).some((line) => {
    if (!line.startsWith('id:')) return false;
    const value = /^id:\s*(["']?)([^"'\s#]*)/.exec(line)?.[2];
    return value === bookId;
  });
}

/** The book's other language editions among the sibling folders (none when they cannot be listed). */
async function siblingEditions(context: OperationContext, bookId: string | undefined): Promise<SiblingEdition[]> {
  if (!bookId) return [];
  const folders = await context.siblings().catch(() => [] as BookFs[]);
  const editions: SiblingEdition[] = [];
  for (const fs of folders) {
    try {
      const manifest = await fs.readText('book.yml');
      if (manifest === undefined || !namesBook(manifest, bookId)) continue;
      const chapters = new Map<string, EditionChapter>();
      for (const entry of (await fs.list('chapters')) ?? []) {
        if (entry.kind !== 'file' || entry.name.startsWith('.') || !entry.name.endsWith('.md')) continue;
        const text = await fs.readText(`chapters/${entry.name}`);
        if (text !== undefined) chapters.set(entry.name, chapterLabels(text));
      }
      editions.push({ name: lastComponent(fs.dir), lockIds: await lockIds(fs), chapters });
    } catch {
      // An edition that cannot be read counts as absent.
    }
  }
  return editions;
}

/** The unlabelled ## section at that line of the chapter, with what its label must not collide with. */
async function labelScene(context: OperationContext, chapter: string, line: number): Promise<LabelScene> {
  const id = chapterIdOf(chapter);
  const { book } = await loadEditorModel(context.dir, false, context.fs);
  const compiled: CompiledChapter | undefined = book.chapters.find((c) => chapterKey(c.file) === id);
  if (!compiled) {
    throw new EditorialRefusal(
      `the book has no chapter file for ${id}`,
      'name a chapter by its file name without .md',
      'request',
    );
  }
  const section = unlabelledSections(compiled).find((s) => s.line === line);
  if (!section) {
    throw new EditorialRefusal(
      `line ${line} of ${compiled.file} is not the heading of a ## section without a label`,
      'open the chapter again: its text may have changed',
      'state',
    );
  }
  const graph = book.graph as { concepts?: Record<string, unknown> } | undefined;
  return {
    chapter: id,
    file: compiled.file,
    section,
    used: usedNames(book),
    lockIds: await lockIds(context.fs),
    editions: await siblingEditions(context, book.manifest?.id),
    concepts: new Set(Object.keys(graph?.concepts ?? {})),
  };
}

/** How a lock's kind reads in a sentence: "a retired exercise id", "the id of an answer". */
function lockKindText(kind: string): string {
  if (kind.startsWith('retired:')) return `a retired ${kind.slice('retired:'.length)} id`;
  return `the id of ${/^[aeiou]/.test(kind) ? 'an' : 'a'} ${kind}`;
}

const chapterFileName = (file: string) => file.replace(/^chapters\//, '');

/** Why a label cannot label the scene's section, or undefined when it can. */
function labelProblem(scene: LabelScene, label: string): string | undefined {
  if (!LABEL_FORM.test(label)) {
    return 'a label is lowercase letters, digits and hyphens, starting with a letter, such as num-facts';
  }
  const used = scene.used.get(label);
  if (used !== undefined) return `${label} is already ${used}`;
  const locks: [string, ReadonlyMap<string, string>][] = [
    ["this book's", scene.lockIds],
    ...scene.editions.map((e): [string, ReadonlyMap<string, string>] => [`the ${e.name} edition's`, e.lockIds]),
  ];
  for (const [whose, ids] of locks) {
    const kind = ids.get(label);
    if (kind !== undefined && kind !== 'concept') {
      return `${label} is ${lockKindText(kind)} in ${whose} fenn.lock, and ids are never reused`;
    }
  }
  const name = chapterFileName(scene.file);
  for (const edition of scene.editions) {
    const same = edition.chapters.get(name);
    if (same?.sections[scene.section.ordinal] === label) continue;
    if (same?.labels.has(label)) return `the ${edition.name} edition has ${label} on another section of ${scene.file}`;
    for (const [other, labels] of edition.chapters) {
      if (other !== name && labels.labels.has(label)) {
        return `the ${edition.name} edition has ${label} in chapters/${other}`;
      }
    }
  }
  return undefined;
}

/** What a label would be at the scene's section: its problem, or the concept it names. */
function labelCheck(scene: LabelScene, label: string): LabelCheck {
  const problem = labelProblem(scene, label);
  if (problem !== undefined) return { problem };
  return scene.concepts.has(label) ? { concept: label } : {};
}

/** A label to propose for an unlabelled ## section: a sibling edition's, else one made from the heading. */
export async function planLabel(context: OperationContext, chapter: string, line: number): Promise<LabelPlan> {
  const scene = await labelScene(context, chapter, line);
  const base = {
    chapter: scene.chapter,
    file: scene.file,
    line,
    title: scene.section.title,
    editions: scene.editions.map((e) => e.name),
  };
  const name = chapterFileName(scene.file);
  for (const edition of scene.editions) {
    const theirs = edition.chapters.get(name)?.sections[scene.section.ordinal];
    if (theirs !== undefined && labelProblem(scene, theirs) === undefined) {
      return { ...base, proposal: theirs, from: 'edition', edition: edition.name };
    }
  }
  const labels = [...scene.used].filter(([, what]) => what.startsWith('a label in ')).map(([label]) => label);
  const prefix = commonPrefix(labels) ?? commonPrefix([...scene.concepts]);
  const words = labelWords(scene.section.title, 3) || 'section';
  const stem = prefix === undefined || words.startsWith(`${prefix}-`) ? words : `${prefix}-${words}`;
  let proposal = stem;
  for (let n = 2; n <= 99 && labelProblem(scene, proposal) !== undefined; n++) proposal = `${stem}-${n}`;
  return { ...base, proposal, from: 'heading', ...(prefix !== undefined ? { prefix } : {}) };
}

/** Checks a label the author typed for an unlabelled ## section. */
export async function checkLabel(
  context: OperationContext,
  chapter: string,
  line: number,
  label: string,
): Promise<LabelCheck> {
  return labelCheck(await labelScene(context, chapter, line), label.trim());
}

/** Writes "(label)=" above an unlabelled ## heading, refusing a label with a problem or a chapter changed meanwhile. */
export async function addLabel(
  context: OperationContext,
  chapter: string,
  line: number,
  label: string,
  stamp?: string,
): Promise<AddedLabel> {
  const scene = await labelScene(context, chapter, line);
  const checked = labelCheck(scene, label);
  if (checked.problem !== undefined) {
    throw new EditorialRefusal(
      `${label} cannot label this section: ${checked.problem}`,
      'choose another label',
      'request',
    );
  }
  const { file } = scene;
  const text = (await context.fs.readText(file)) ?? '';
  const onDisk = await textStamp(text);
  if (stamp !== undefined && stamp !== onDisk) {
    throw new SourceConflict(
      `${file} changed on disk since you opened it (in another editor, or by Claude)`,
      'reload it to take the text on disk, or keep yours to save over it',
      { text, stamp: onDisk },
    );
  }
  const lines = text.split('\n');
  if (!(lines[line - 1] ?? '').startsWith('## ')) {
    throw new EditorialRefusal(
      `line ${line} of ${file} is not the section's heading any more`,
      'open the chapter again',
      'state',
    );
  }
  const before = lines[line - 2];
  const inserted = before !== undefined && before.trim() !== '' ? ['', `(${label})=`] : [`(${label})=`];
  lines.splice(line - 1, 0, ...inserted);
  const written = lines.join('\n');
  await context.fs.writeText(file, written);
  const concept = checked.concept ? `, the section of concept ${checked.concept}` : '';
  return {
    chapter: scene.chapter,
    file,
    label,
    line: line - 1 + inserted.length,
    stamp: await textStamp(written),
    message: `Section "${scene.section.title}" of ${scene.chapter} is labelled ${label}${concept}.`,
  };
}
