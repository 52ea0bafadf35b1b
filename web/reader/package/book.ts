// The book a package holds: manifest, concept graph and chapters as parsed and
// checked by the reader, and the supported capabilities.
import { ManifestError } from './errors';
import type { ContentNode } from './content';
import { parseCapability } from './capability';
import { CHAPTER_PATH } from './rules.mjs';

/** A chapter as the manifest lists it: its file, title and the capabilities it needs. */
export interface ChapterEntry {
  content: string;
  title: string;
  capabilities: string[];
  id?: string;
  number?: number;
}

/** The series a book belongs to, and its place in it. */
export interface Series {
  id: string;
  title: string;
  number: number;
  after?: string;
  firstChapter?: number;
}

/** A chapter an in-progress book announces but does not carry yet. */
export interface ComingChapter {
  number: number;
  title: string;
  id?: string;
}

/** The chapters' numbers, whether the book is still in progress, and the chapters to come. */
export interface Packaged {
  numbers: Record<string, number>;
  status?: 'in-progress';
  coming: ComingChapter[];
  showComing: boolean;
}

/** Who a book is written for; it picks the words the reader uses. */
export type Audience = 'young' | 'child' | 'teen' | 'adult';

/** A book's manifest.json, checked and read. */
export interface Manifest {
  id: string;
  title: string;
  version: string;
  spec: string;
  language: string;
  license?: string;
  authors: string[];
  capabilities: { required: string[]; optional: string[] };
  expr?: { log: 'e' | 10 };
  cover?: string;
  backCover?: string;
  subtitle?: string;
  description?: string;
  edition?: number;
  series?: Series;
  audience?: Audience;
  whatsNew?: { version: string; note: string }[];
  parts?: { title: string; chapters: string[] }[];
  front?: string[];
  back?: string[];
  chapters: ChapterEntry[];
  packaged?: Packaged;
}

/** One concept of the book's graph: its title, what it requires and where it is taught. */
export interface Concept {
  title: string;
  requires?: string[];
  section?: string;
}

/** The book's concept graph (graph.json), by concept id. */
export interface Graph {
  concepts: Record<string, Concept>;
}

/** One chapter's content tree, from content/<chapter>.json. */
export interface Chapter {
  file: string;
  children: ContentNode[];
  /**
   * Why the chapter cannot be shown, when it cannot (its children are then empty): the rest
   * of the book still opens.
   */
  problem?: string;
}

/** How deeply a chapter's content may nest; deeper chapters cannot be shown. */
export const MAX_CHAPTER_NESTING = 200;

/** How deeply a list of content nodes nests (1 for nodes without children), counted without recursion. */
export function nestingDepth(children: readonly unknown[], stopAt = Infinity): number {
  let deepest = 0;
  const stack: { list: readonly unknown[]; depth: number }[] = [{ list: children, depth: 1 }];
  while (stack.length > 0) {
    const { list, depth } = stack.pop()!;
    for (const node of list) {
      if (typeof node !== 'object' || node === null || Array.isArray(node)) continue;
      deepest = Math.max(deepest, depth);
      if (deepest > stopAt) return deepest;
      const kids = (node as { children?: unknown }).children;
      if (Array.isArray(kids) && kids.length > 0) stack.push({ list: kids, depth: depth + 1 });
    }
  }
  return deepest;
}

/** The print edition's page map: the total and where each chapter and anchor starts. */
export interface PrintPages {
  version: 1;
  total: number;
  chapters: Record<string, { start: number; at: Record<string, number> }>;
}

/** A whole book as the reader shows it: manifest, graph, chapters, graders and assets. */
export interface Book {
  manifest: Manifest;
  graph: Graph;
  chapters: Chapter[];
  graders: Record<string, string>;
  assets: Record<string, Uint8Array>;
  printPages?: PrintPages;
}

/** A capability the book names that this reader lacks, and the chapters that need it. */
export interface MissingCapability {
  capability: string;
  required: boolean;
  chapters: string[];
}

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const isStringList = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === 'string');
const isNonEmpty = (v: unknown): v is string => typeof v === 'string' && v !== '';
const isNonBlank = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const isPositiveInt = (v: unknown): v is number => Number.isSafeInteger(v) && (v as number) >= 1;

/** Semantic Versioning 2.0.0 syntax. */
export const SEMVER =
  /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$/;

/** A chapter's path in the package. */
export { CHAPTER_PATH };

/**
 * Stores a member named by the book (a concept id, a page map key, a data path) as an
 * own property: plain assignment of "__proto__" would replace the object's prototype
 * and lose the member.
 */
export function setMember<T>(target: Record<string, T>, key: string, value: T): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}

const fail = (message: string): never => {
  throw new ManifestError(message);
};

function stringList(doc: Json, key: string, message: string): string[] {
  const v = doc[key];
  if (v === undefined) return [];
  if (!isStringList(v)) fail(message);
  return [...(v as string[])];
}

function readSeries(v: unknown): Series | undefined {
  if (!isObject(v)) return undefined;
  if (!isNonBlank(v.id) || !isNonBlank(v.title) || !isPositiveInt(v.number)) return undefined;
  if (v.after !== undefined && !isNonBlank(v.after)) return undefined;
  if (v.firstChapter !== undefined && !isPositiveInt(v.firstChapter)) return undefined;
  const series: Series = { id: v.id, title: v.title.trim(), number: v.number };
  if (v.after !== undefined) series.after = v.after as string;
  if (v.firstChapter !== undefined && v.firstChapter !== 1) series.firstChapter = v.firstChapter as number;
  return series;
}

const validAsset = (v: unknown): v is string =>
  typeof v === 'string' && v.startsWith('assets/') && !v.split('/').includes('..');

/** Checks `manifest.json` and returns the manifest the reader keeps; throws a ManifestError. */
export function parseManifest(doc: Json): Manifest {
  if (doc.format !== 'fenn-manifest') {
    const value = doc.format === undefined ? 'undefined' : JSON.stringify(doc.format);
    fail(`manifest.json is not a Fennwold manifest (its "format" is ${value}, not "fenn-manifest")`);
  }
  if (!isPositiveInt(doc.formatVersion)) fail('manifest.json has no valid "formatVersion"');
  if ((doc.formatVersion as number) > 1) {
    fail(
      `the book was built for a newer Fennwold (manifest format ${doc.formatVersion}; this reader reads format 1). Update Fennwold to open it`,
    );
  }
  const caps = doc.capabilities;
  if (!isObject(caps)) fail('manifest.json has no "capabilities"');
  const expr = doc.expr;
  const log = isObject(expr) ? expr.log : undefined;
  if (log !== undefined && log !== 'e' && log !== 10) fail('manifest.json "expr.log" must be "e" or 10');
  if (!isNonBlank(doc.id)) fail('manifest.json "id" must be a non-empty string');
  if (!isNonEmpty(doc.title)) fail('manifest.json "title" must be a non-empty string');
  if (!isNonEmpty(doc.version)) fail('manifest.json "version" must be a non-empty string');
  const authors = stringList(doc, 'authors', 'manifest.json "authors" must be a list of strings');
  const capObj = caps as Json;
  const required = stringList(capObj, 'required', 'capabilities.required must be a list of strings');
  const optional = stringList(capObj, 'optional', 'capabilities.optional must be a list of strings');

  let parts: Manifest['parts'];
  if (doc.parts !== undefined) {
    if (!Array.isArray(doc.parts)) fail('manifest.json "parts" must be a list');
    parts = (doc.parts as unknown[]).map((part, i) => {
      if (!isObject(part)) return fail(`manifest.json part ${i + 1} is not an object`);
      if (!isNonEmpty(part.title)) fail(`manifest.json part ${i + 1} "title" must be a non-empty string`);
      if (!isStringList(part.chapters)) fail(`manifest.json part ${i + 1} "chapters" must be a list of strings`);
      return { title: part.title as string, chapters: [...(part.chapters as string[])] };
    });
  }
  const front = stringList(doc, 'front', 'manifest.json "front" must be a list of strings');
  const back = stringList(doc, 'back', 'manifest.json "back" must be a list of strings');

  if (!Array.isArray(doc.chapters) || doc.chapters.length === 0) fail('manifest.json lists no chapters');
  const chapters = (doc.chapters as unknown[]).map((entry, i): ChapterEntry => {
    if (!isObject(entry)) return fail(`manifest.json chapter ${i + 1} is not an object`);
    if (!isNonEmpty(entry.content)) fail(`manifest.json chapter ${i + 1} "content" must be a non-empty string`);
    const capabilities = stringList(
      entry,
      'capabilities',
      `manifest.json chapter ${i + 1} "capabilities" must be a list of strings`,
    );
    const content = entry.content as string;
    const chapter: ChapterEntry = {
      content,
      title: typeof entry.title === 'string' ? entry.title : content,
      capabilities,
    };
    if (typeof entry.id === 'string') chapter.id = entry.id;
    if (isPositiveInt(entry.number)) chapter.number = entry.number;
    return chapter;
  });

  let coming: ComingChapter[] = [];
  if (doc.coming !== undefined) {
    if (!Array.isArray(doc.coming)) fail('manifest.json "coming" must be a list');
    coming = (doc.coming as unknown[]).map((entry, i) => {
      if (!isObject(entry) || !isPositiveInt(entry.number))
        return fail(`manifest.json coming chapter ${i + 1} needs a number`);
      if (!isNonEmpty(entry.title)) fail(`manifest.json coming chapter ${i + 1} "title" must be a non-empty string`);
      const c: ComingChapter = { number: entry.number, title: entry.title as string };
      if (typeof entry.id === 'string') c.id = entry.id;
      return c;
    });
  }

  const whatsNew = Array.isArray(doc.whatsNew)
    ? doc.whatsNew
        .filter(
          (e): e is Json =>
            isObject(e) && typeof e.version === 'string' && SEMVER.test(e.version) && isNonBlank(e.note),
        )
        .map((e) => ({ version: e.version as string, note: (e.note as string).trim() }))
    : [];
  const series = readSeries(doc.series);
  const audience = doc.audience;
  // The member is built only when kept: building it may read a field that is absent.
  const when = <T>(keep: boolean, member: () => T): T | object => (keep ? member() : {});
  // Built in one go so that the members keep the manifest's reading order.
  const manifest = {
    id: doc.id as string,
    title: doc.title as string,
    version: doc.version as string,
    spec: typeof doc.spec === 'string' ? doc.spec : '',
    language: typeof doc.language === 'string' ? doc.language : 'en',
    ...when(typeof doc.license === 'string', () => ({ license: doc.license })),
    authors,
    capabilities: { required, optional },
    ...when(log !== undefined, () => ({ expr: { log } })),
    ...when(validAsset(doc.cover), () => ({ cover: doc.cover })),
    ...when(validAsset(doc.backCover), () => ({ backCover: doc.backCover })),
    ...when(isNonBlank(doc.subtitle), () => ({ subtitle: (doc.subtitle as string).trim() })),
    ...when(isNonBlank(doc.description), () => ({ description: (doc.description as string).trim() })),
    ...when(Number.isSafeInteger(doc.edition) && (doc.edition as number) > 1, () => ({ edition: doc.edition })),
    ...when(series !== undefined, () => ({ series })),
    ...when(audience === 'young' || audience === 'child' || audience === 'teen' || audience === 'adult', () => ({
      audience,
    })),
    ...when(whatsNew.length > 0, () => ({ whatsNew })),
    ...when(parts !== undefined, () => ({ parts })),
    ...when(front.length > 0, () => ({ front })),
    ...when(back.length > 0, () => ({ back })),
    chapters,
  } as Manifest;

  const numbered = chapters.filter((c) => c.id !== undefined && c.number !== undefined);
  const inProgress = doc.status === 'in-progress';
  if (numbered.length > 0 || inProgress) {
    const numbers: Record<string, number> = {};
    for (const c of numbered) setMember(numbers, c.id as string, c.number as number);
    manifest.packaged = {
      numbers,
      ...when(inProgress, () => ({ status: 'in-progress' })),
      coming,
      showComing: doc.showComing !== false,
    } as Packaged;
  }
  return manifest;
}

/** Checks `graph.json`; throws a ManifestError. */
export function parseGraph(doc: Json): Graph {
  if (!isObject(doc.concepts)) fail('graph.json has no "concepts" object');
  const concepts: Record<string, Concept> = {};
  for (const [id, c] of Object.entries(doc.concepts as Json)) {
    if (!isObject(c)) fail(`graph.json concept "${id}" is not an object`);
    const concept = c as Json;
    if (concept.requires !== undefined && !isStringList(concept.requires)) {
      fail(`graph.json concept "${id}" "requires" must be a list of strings`);
    }
    if (concept.section !== undefined && typeof concept.section !== 'string') {
      fail(`graph.json concept "${id}" "section" must be a string`);
    }
    if (!isNonEmpty(concept.title)) fail(`graph.json concept "${id}" "title" must be a non-empty string`);
    const kept: Concept = { title: concept.title as string };
    const requires = concept.requires as string[] | undefined;
    if (requires && requires.length > 0) kept.requires = [...requires];
    if (typeof concept.section === 'string') kept.section = concept.section;
    setMember(concepts, id, kept);
  }
  return { concepts };
}

/** The chapters in manifest order, each from its `content/<chapter>.json`. */
export function readChapters(manifest: Manifest, files: ReadonlyMap<string, Json>): Chapter[] {
  return manifest.chapters.map((entry) => {
    if (!CHAPTER_PATH.test(entry.content)) {
      fail(`manifest.json names "${entry.content}" as a chapter; chapters are content/<chapter>.json`);
    }
    const doc = files.get(entry.content);
    if (!doc) return fail(`the chapter "${entry.title}" (${entry.content}) is missing from the package`);
    if (!Array.isArray(doc.children)) fail(`${entry.content} is not a chapter (it has no "children" list)`);
    const file = typeof doc.file === 'string' ? doc.file : entry.content;
    if (nestingDepth(doc.children as unknown[], MAX_CHAPTER_NESTING) > MAX_CHAPTER_NESTING) {
      const problem = `${entry.content} nests its content more than ${MAX_CHAPTER_NESTING} levels deep`;
      return { file, children: [], problem };
    }
    return { file, children: doc.children as ContentNode[] };
  });
}

/** Whether this reader supports a capability such as "math@1". */
export function capabilitySupported(text: string): boolean {
  const cap = parseCapability(text);
  if (!cap) return false;
  switch (cap.name) {
    case 'math':
    case 'views':
    case 'canvas':
      return cap.version.split('.')[0] === '1';
    case 'python':
      return cap.version === '2026.1';
    default:
      return false;
  }
}

/** The capabilities the manifest names that this reader lacks, required ones first. */
export function missingCapabilities(manifest: Manifest): MissingCapability[] {
  // One pass over the chapters: a book may name many capabilities and many chapters, and
  // matching each against each would take time in their product.
  const titles = new Map<string, string[]>();
  for (const chapter of manifest.chapters) {
    for (const capability of new Set(chapter.capabilities)) {
      const list = titles.get(capability);
      if (list) list.push(chapter.title);
      else titles.set(capability, [chapter.title]);
    }
  }
  const out: MissingCapability[] = [];
  const add = (capability: string, required: boolean) => {
    if (capabilitySupported(capability)) return;
    out.push({ capability, required, chapters: [...(titles.get(capability) ?? [])] });
  };
  for (const c of manifest.capabilities.required) add(c, true);
  for (const c of manifest.capabilities.optional) add(c, false);
  return out;
}

const MAX_PAGE = 100000;
const MAX_NAME = 1024;

/** A print page map, or undefined when it breaks any rule (it is then dropped whole). */
export function readPrintPages(value: unknown): PrintPages | undefined {
  if (!isObject(value) || value.version !== 1) return undefined;
  const total = value.total;
  if (!Number.isSafeInteger(total) || (total as number) < 1 || (total as number) > MAX_PAGE) return undefined;
  const page = (v: unknown) => Number.isSafeInteger(v) && (v as number) >= 1 && (v as number) <= (total as number);
  const name = (k: string) => k.length > 0 && k.length <= MAX_NAME;
  if (!isObject(value.chapters)) return undefined;
  const entries = Object.entries(value.chapters);
  if (entries.length > 10000) return undefined;
  const chapters: PrintPages['chapters'] = {};
  let anchors = 0;
  for (const [chapter, v] of entries) {
    if (!name(chapter) || !isObject(v) || !page(v.start) || !isObject(v.at)) return undefined;
    const at: Record<string, number> = {};
    for (const [key, p] of Object.entries(v.at)) {
      if (++anchors > 1000000 || !name(key) || !page(p)) return undefined;
      setMember(at, key, p as number);
    }
    setMember(chapters, chapter, { start: v.start as number, at });
  }
  return { version: 1, total: total as number, chapters };
}
