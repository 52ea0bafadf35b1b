// The arrangement book.yml and graph.yml describe, checked against the chapter files and
// the compiled chapters: front and back matter, Parts, the release, working and reprint
// chapters, reprinted problems, blocks in reading-only chapters and concept sections.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import { chapterKey } from '../reader/package/model';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import type { CompiledChapter } from './chapter';
import type { SourceGraph } from './graph-file';
import type { LineLookup, SourceManifest } from './manifest';
import { nearestName } from './split';
import type { KeyPath } from './yaml-file';

/** The chapters of the book in reading order, by id and file. */
interface Chapters {
  readonly ids: readonly string[];
  readonly files: readonly string[];
  readonly place: ReadonlyMap<string, number>;
}

function chaptersOf(files: readonly string[]): Chapters {
  const ids = files.map(chapterKey);
  return { ids, files, place: new Map(ids.map((id, i) => [id, i])) };
}

/** One list entry resolved to a chapter id, with the fix to give when it is not one as written. */
function resolveEntry(entry: string, chapters: Chapters): { id?: string; suggestion?: string } {
  if (chapters.place.has(entry)) return { id: entry };
  const stripped = chapterKey(entry.replace(/^chapters\//, ''));
  if (chapters.place.has(stripped))
    return { id: stripped, suggestion: `write the chapter id, the file name without .md: ${stripped}` };
  const near = nearestName(entry, chapters.ids);
  return { suggestion: near ? `did you mean ${near}?` : undefined };
}

/** Writes the arrangement findings of one book. */
class Placement {
  constructor(
    readonly chapters: Chapters,
    readonly lines: LineLookup,
    readonly diagnostics: Diagnostic[],
  ) {}

  report(rule: string, path: KeyPath, message: string, fix: string, file = 'book.yml', line = this.lines(path)): void {
    this.diagnostics.push(diagnostic({ severity: 'error', rule, file, message, line, fix }));
  }

  /** Resolves the entries of a list, reporting unknown ones; answers the ids with their entry index. */
  known(
    list: readonly string[],
    path: KeyPath,
    rule: string,
    what: string,
    example: string,
  ): { id: string; index: number }[] {
    const out: { id: string; index: number }[] = [];
    list.forEach((entry, index) => {
      const { id, suggestion } = resolveEntry(entry, this.chapters);
      if (id === undefined || suggestion !== undefined)
        this.report(
          rule,
          [...path, index],
          `${what} "${entry}", which is not a chapter of the book`,
          suggestion ?? example,
        );
      if (id !== undefined) out.push({ id, index });
    });
    return out;
  }

  front(list: readonly string[]): Set<string> {
    const example = `use a chapter id, the file name without .md, such as ${this.chapters.ids[0] ?? '00-prologue'}`;
    const entries = this.once(
      this.known(list, ['front'], 'front-unknown', 'front lists', example),
      ['front'],
      'front-duplicate',
      (id) => [`front lists ${id} twice`, 'list each front chapter once'],
    );
    const set = new Set(entries.map((e) => e.id));
    const firstOther = this.chapters.ids.find((id) => !set.has(id));
    let previous: { id: string; index: number } | undefined;
    for (const entry of entries) {
      const place = this.chapters.place.get(entry.id)!;
      const at = ['front', entry.index];
      if (firstOther !== undefined && place > this.chapters.place.get(firstOther)!) {
        const file = this.chapters.files[place];
        const folder = file.slice(0, file.lastIndexOf('/') + 1);
        const rest = entry.id.replace(/^\d+[-_.\s]*/, '');
        const newId = rest === '' ? entry.id : `00-${rest}`;
        const otherFile = this.chapters.files[this.chapters.place.get(firstOther)!];
        const fix =
          newId !== entry.id && `${folder}${newId}.md` < otherFile
            ? `rename ${file} to ${folder}${newId}.md, so it sorts before the numbered chapters, and write ${newId} in front:`
            : `give ${firstOther} a name that sorts after the front matter (such as one starting 01-), or rename ${file} to sort before it`;
        this.report(
          'front-order',
          at,
          `${entry.id} is front matter, so it must come before every other chapter in reading order, but ${firstOther} comes first (chapters are read in file-name order)`,
          fix,
        );
      } else if (previous && place < this.chapters.place.get(previous.id)!) {
        this.report(
          'front-order',
          at,
          `${entry.id} is listed after ${previous.id}, but its file comes first, so front: would not follow the reading order (chapters are read in file-name order)`,
          'list the front chapters in the order of their file names, or rename the files so their names give the order you want',
        );
      }
      previous = entry;
    }
    return set;
  }

  back(list: readonly string[], front: ReadonlySet<string>): Set<string> {
    const ids = this.chapters.ids;
    const example = `use a chapter id, the file name without .md, such as ${ids[ids.length - 1] ?? '99-tables'}`;
    const entries = this.once(
      this.known(list, ['back'], 'back-unknown', 'back lists', example),
      ['back'],
      'back-duplicate',
      (id) => [`back lists ${id} twice`, 'list each back chapter once'],
    ).filter((entry) => {
      if (!front.has(entry.id)) return true;
      this.report(
        'back-duplicate',
        ['back', entry.index],
        `back lists ${entry.id}, which front: lists too`,
        `keep ${entry.id} in front: (before Chapter 1) or in back: (after the last chapter), not both`,
      );
      return false;
    });
    const set = new Set(entries.map((e) => e.id));
    const lastOther = [...ids].reverse().find((id) => !set.has(id));
    let previous: { id: string; index: number } | undefined;
    for (const entry of entries) {
      const place = this.chapters.place.get(entry.id)!;
      const at = ['back', entry.index];
      if (lastOther !== undefined && place < this.chapters.place.get(lastOther)!) {
        const file = this.chapters.files[place];
        this.report(
          'back-order',
          at,
          `${entry.id} is back matter, so it must come after every other chapter in reading order, but ${lastOther} comes after it (chapters are read in file-name order)`,
          `rename ${file} so it sorts after ${lastOther} (such as a name starting 99-), or take ${entry.id} out of back:`,
        );
      } else if (previous && place < this.chapters.place.get(previous.id)!) {
        this.report(
          'back-order',
          at,
          `${entry.id} is listed after ${previous.id}, but its file comes first, so back: would not follow the reading order (chapters are read in file-name order)`,
          'list the back chapters in the order of their file names, or rename the files so their names give the order you want',
        );
      }
      previous = entry;
    }
    return set;
  }

  /** Drops and reports entries named a second time. */
  once(
    entries: { id: string; index: number }[],
    path: KeyPath,
    rule: string,
    words: (id: string) => [string, string],
  ): { id: string; index: number }[] {
    const seen = new Set<string>();
    return entries.filter((entry) => {
      if (seen.has(entry.id)) {
        const [message, fix] = words(entry.id);
        this.report(rule, [...path, entry.index], message, fix);
        return false;
      }
      seen.add(entry.id);
      return true;
    });
  }

  parts(parts: SourceManifest['parts'], front: ReadonlySet<string>, back: ReadonlySet<string>): void {
    if (!parts) return;
    const placed = new Map<string, number>();
    let previous: string | undefined;
    const example = `use a chapter id, the file name without .md, such as ${this.chapters.ids[0] ?? '01-first'}`;
    parts.forEach((part, p) => {
      const n = p + 1;
      for (const entry of this.known(
        part.chapters,
        ['parts', p, 'chapters'],
        'part-chapter-unknown',
        `Part ${n} lists`,
        example,
      )) {
        const at = ['parts', p, 'chapters', entry.index];
        const id = entry.id;
        if (front.has(id)) {
          this.report(
            'front-in-part',
            at,
            `Part ${n} lists ${id}, which is front matter (book.yml front:); front chapters come before Part 1 and belong to no Part`,
            `remove ${id} from Part ${n}, or take it out of front: to make it a numbered chapter of the Part`,
          );
          continue;
        }
        if (back.has(id)) {
          this.report(
            'back-in-part',
            at,
            `Part ${n} lists ${id}, which is back matter (book.yml back:); back chapters come after the last Part and belong to no Part`,
            `remove ${id} from Part ${n}, or take it out of back: to make it a numbered chapter of the Part`,
          );
          continue;
        }
        const first = placed.get(id);
        if (first !== undefined) {
          this.report(
            'part-chapter-duplicate',
            at,
            first === n ? `Part ${n} lists ${id} twice` : `${id} is in Part ${first} and again in Part ${n}`,
            'list each chapter in exactly one Part, once',
          );
          continue;
        }
        placed.set(id, n);
        if (previous !== undefined && this.chapters.place.get(id)! < this.chapters.place.get(previous)!)
          this.report(
            'part-order',
            at,
            `${id} is listed after ${previous}, but its file comes first, so the Parts would not follow the reading order (chapters are read in file-name order)`,
            'list the chapters in the order of their file names, or rename the files so their number prefixes give the order you want',
          );
        previous = id;
      }
    });
    const exception =
      front.size > 0 && back.size > 0
        ? 'but the front and back matter '
        : front.size > 0
          ? 'but the front matter '
          : back.size > 0
            ? 'but the back matter '
            : '';
    const firstPlaced = Math.min(...[...placed.keys()].map((id) => this.chapters.place.get(id)!));
    this.chapters.ids.forEach((id, place) => {
      if (front.has(id) || back.has(id) || placed.has(id)) return;
      const fix =
        place < firstPlaced
          ? `add ${id} to the chapters of the Part it belongs to, or, if it comes before Chapter 1 as front matter (a prologue), list it in front: [${[...front, id].join(', ')}]`
          : `add ${id} to the chapters of the Part it belongs to`;
      this.report(
        'part-chapter-missing',
        ['parts'],
        `chapter ${id} is in no Part; when a book has Parts, every chapter ${exception}belongs to one`,
        fix,
      );
    });
  }

  release(release: SourceManifest['release'], front: ReadonlySet<string>): void {
    if (!release || release.approved) return;
    const sample = this.chapters.ids.find((id) => !front.has(id)) ?? this.chapters.ids[0] ?? '01-first';
    const example = `name a chapter by its file name without .md, such as ${sample}; a language edition releases only chapters it has`;
    const entries = this.once(
      this.known(release.chapters, ['release', 'chapters'], 'release-unknown', 'release lists', example),
      ['release', 'chapters'],
      'release-duplicate',
      (id) => [`release lists ${id} twice`, 'list each released chapter once'],
    );
    let previous: string | undefined;
    for (const entry of entries) {
      if (previous !== undefined && this.chapters.place.get(entry.id)! < this.chapters.place.get(previous)!)
        this.report(
          'release-order',
          ['release', 'chapters', entry.index],
          `release lists ${entry.id} after ${previous}, but ${entry.id} comes first in reading order (chapters are read in file-name order)`,
          'list the released chapters in the order of their file names',
        );
      previous = entry.id;
    }
  }

  working(working: SourceManifest['working']): void {
    const example = `name a chapter by its file name without .md, such as ${this.chapters.ids[0] ?? '01-first'}`;
    for (const entry of Object.keys(working?.chapters ?? {})) {
      const { id, suggestion } = resolveEntry(entry, this.chapters);
      if (id === undefined || suggestion !== undefined)
        this.report(
          'manifest-working',
          ['working', 'chapters', entry],
          `working.chapters names "${entry}", which is not a chapter of the book`,
          suggestion ?? example,
        );
    }
  }

  reprint(reprint: readonly string[] | undefined): void {
    if (!reprint) return;
    this.known(
      reprint,
      ['reprint'],
      'manifest-reprint',
      'reprint names',
      `name a chapter by its file name without .md, such as ${this.chapters.ids[0] ?? '01-first-chapter'}`,
    );
  }
}

const CONTENT_BLOCKS: Record<string, string> = {
  'fenn:exercise': 'exercise',
  'fenn:check': 'check',
  'fenn:gate': 'gate',
  'fenn:explore': 'explore',
  'fenn:predict': 'predict',
  'fenn:cell': 'cell',
};

/** The first block a reading-only chapter may not hold, met on any path. */
function firstBlock(nodes: readonly ContentNode[]): ContentNode | undefined {
  for (const node of nodes) {
    if (CONTENT_BLOCKS[node.type]) return node;
    const inner = firstBlock(childNodes(node));
    if (inner) return inner;
  }
  return undefined;
}

function eachReprinted(nodes: readonly ContentNode[], visit: (node: ContentNode) => void): void {
  for (const node of nodes) {
    if ((node.type === 'fenn:exercise' || node.type === 'fenn:check') && node.reprint === true) visit(node);
    eachReprinted(childNodes(node), visit);
  }
}

/** The section labels of the book (a target followed by a heading), and every other label. */
function labelsOf(chapters: readonly CompiledChapter[]): { sections: Map<string, string>; others: Set<string> } {
  const sections = new Map<string, string>();
  const others = new Set<string>();
  const visit = (nodes: readonly ContentNode[], file: string) => {
    let pending: string | undefined;
    for (const node of nodes) {
      if (node.type === 'comment' || node.type === 'mystComment') continue;
      if (pending !== undefined) {
        if (node.type === 'heading') {
          if (!sections.has(pending.toLowerCase())) sections.set(pending.toLowerCase(), file);
        } else others.add(pending.toLowerCase());
        pending = undefined;
      }
      if (node.type === 'mystTarget' && typeof node.label === 'string') pending = node.label;
      else if (node.type === 'math' && typeof node.label === 'string') others.add(node.label.toLowerCase());
      else visit(childNodes(node), file);
    }
    if (pending !== undefined) others.add(pending.toLowerCase());
  };
  for (const chapter of chapters) visit(chapter.children, chapter.file);
  return { sections, others };
}

/** What the arrangement checks need from the compiled book. */
export interface PlacementInput {
  readonly chapters: readonly CompiledChapter[];
  readonly manifest?: SourceManifest;
  readonly manifestLines?: LineLookup;
  readonly graph?: SourceGraph;
  readonly graphLines?: LineLookup;
}

/** Runs every arrangement check in order, appending the findings. */
export function checkPlacement(input: PlacementInput, diagnostics: Diagnostic[]): void {
  const chapters = chaptersOf(input.chapters.map((c) => c.file));
  const manifest = input.manifest;
  let front = new Set<string>();
  let back = new Set<string>();
  if (manifest) {
    const placement = new Placement(chapters, input.manifestLines ?? (() => undefined), diagnostics);
    front = placement.front(manifest.front ?? []);
    back = placement.back(manifest.back ?? [], front);
    placement.parts(manifest.parts, front, back);
    placement.release(manifest.release, front);
    placement.working(manifest.working);
    placement.reprint(manifest.reprint);
  }
  const reprinted = new Set((manifest?.reprint ?? []).map((entry) => resolveEntry(entry, chapters).id ?? entry));
  for (const chapter of input.chapters) {
    const id = chapterKey(chapter.file);
    if (reprinted.has(id)) continue;
    eachReprinted(chapter.children, (node) => {
      const kind = node.type === 'fenn:exercise' ? 'exercise' : 'check';
      diagnostics.push(
        diagnostic({
          severity: 'error',
          rule: 'reprint-outside',
          file: chapter.file,
          message: `":reprint: true" on a {${kind}} of ${id}, which book.yml reprint: does not name: only a chapter whose running text is another author's holds a reprinted problem`,
          line: node.position?.start?.line,
          fix: `list ${id} under reprint: in book.yml if its running text is another author's, or remove ":reprint:"`,
        }),
      );
    });
  }
  for (const chapter of input.chapters) {
    const id = chapterKey(chapter.file);
    const side = front.has(id) ? 'front' : back.has(id) ? 'back' : undefined;
    if (!side) continue;
    const block = firstBlock(chapter.children);
    if (!block) continue;
    const kind = CONTENT_BLOCKS[block.type];
    diagnostics.push(
      diagnostic({
        severity: 'error',
        rule: `${side}-content`,
        file: chapter.file,
        message: `a {${kind}} cannot be in ${id}: it is ${side} matter (book.yml ${side}:), which is for reading only`,
        line: block.position?.start?.line,
        fix:
          side === 'front'
            ? `move the {${kind}} into Chapter 1 (the first chapter after the front matter) or a later chapter`
            : `move the {${kind}} into the last numbered chapter (the one before the back matter) or an earlier one`,
      }),
    );
  }
  if (input.graph) conceptSections(input, front, back, diagnostics);
}

function conceptSections(
  input: PlacementInput,
  front: ReadonlySet<string>,
  back: ReadonlySet<string>,
  diagnostics: Diagnostic[],
): void {
  const { sections, others } = labelsOf(input.chapters);
  const lines = input.graphLines ?? (() => undefined);
  const sectionLabels = [...sections.keys()];
  const other = front.size > 0 ? 'Chapter 1 or a later chapter' : 'a numbered chapter';
  for (const [concept, entry] of Object.entries(input.graph!.concepts)) {
    if (typeof entry.section !== 'string') continue;
    const label = entry.section.trim();
    const file = sections.get(label.toLowerCase());
    const line = lines(['concepts', concept, 'section']);
    const report = (rule: string, message: string, fix: string) =>
      diagnostics.push(diagnostic({ severity: 'error', rule, file: 'graph.yml', message, line, fix }));
    if (file !== undefined) {
      const id = chapterKey(file);
      const side = front.has(id) ? 'front' : back.has(id) ? 'back' : undefined;
      if (side)
        report(
          `${side}-content`,
          `section of "${concept}" is "${label}", a heading in ${id}, which is ${side} matter (book.yml ${side}:): ${side} matter is for reading only and teaches no concept`,
          `point section: at the section of ${other} that teaches "${concept}"`,
        );
      continue;
    }
    const near = nearestName(label.toLowerCase(), sectionLabels);
    const fix = near
      ? `did you mean "${near}"?`
      : `put (${label})= on its own line right before the heading of the section that teaches "${concept}"`;
    if (others.has(label.toLowerCase()))
      report(
        'graph-section',
        `section of "${concept}" is "${label}", which labels something other than a section heading`,
        fix,
      );
    else
      report(
        'graph-section',
        `section of "${concept}" is "${label}", but no section heading in the book has that label`,
        fix,
      );
  }
}
