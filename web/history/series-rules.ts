// The series rules of a check run: a book that continues another agrees with the book before
// it, found among the sibling folders, on series, edition, number and chapter numbers.
import { chapterKey } from '../reader/package/model';
import type { BookFs } from '../source/book-fs';
import { type SourceManifest, readManifest } from '../source/manifest';
import type { CheckContext } from './context';
import type { Diagnostic } from './diagnostic';

const ORDINALS = ['first', 'second', 'third', 'fourth', 'fifth'];

/** "the first edition" to "the fifth edition", then "the 6th edition", "the 21st edition" and so on. */
export function editionText(edition: number): string {
  if (edition >= 1 && edition <= 5) return `the ${ORDINALS[edition - 1]} edition`;
  const tens = edition % 100;
  const suffix =
    tens >= 11 && tens <= 13
      ? 'th'
      : edition % 10 === 1
        ? 'st'
        : edition % 10 === 2
          ? 'nd'
          : edition % 10 === 3
            ? 'rd'
            : 'th';
  return `the ${edition}${suffix} edition`;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const lastComponent = (dir: string) =>
  dir
    .replace(/[\\/]+$/, '')
    .split(/[\\/]/)
    .pop() ?? dir;

/** The book before this one among the sibling folders, with its last chapter number. */
async function bookBefore(
  after: string,
  siblings: readonly BookFs[],
): Promise<{ folder: string; manifest: SourceManifest; last: number } | undefined> {
  const idLine = new RegExp(`^id:\\s*(["']?)${escapeRegExp(after)}\\1\\s*(#.*)?$`, 'm');
  for (const fs of siblings) {
    const text = await fs.readText('book.yml');
    if (text === undefined || !idLine.test(text)) continue;
    const found: Diagnostic[] = [];
    const manifest = readManifest({ path: 'book.yml', content: text }, found).manifest;
    if (manifest?.id !== after) continue;
    const unnumbered = new Set([...(manifest.front ?? []), ...(manifest.back ?? [])].map(chapterKey));
    const entries = (await fs.list('chapters')) ?? [];
    const files = entries.filter(
      (e) =>
        e.kind === 'file' && !e.name.startsWith('.') && e.name.endsWith('.md') && !unnumbered.has(chapterKey(e.name)),
    );
    const first = manifest.series?.firstChapter ?? 1;
    return { folder: lastComponent(fs.dir), manifest, last: first - 1 + files.length + (manifest.coming?.length ?? 0) };
  }
  return undefined;
}

/** The series rules; nothing without series.after, a sibling lookup, or the book before. */
export async function seriesRules(
  context: CheckContext,
  siblings: (() => Promise<readonly BookFs[]>) | undefined,
): Promise<void> {
  const manifest = context.book.manifest as SourceManifest | undefined;
  const series = manifest?.series;
  if (!series?.after || !siblings) return;
  let folders: readonly BookFs[];
  try {
    folders = await siblings();
  } catch {
    return;
  }
  const before = await bookBefore(series.after, folders);
  if (!before) return;
  const seriesLine = context.yamlKeyLine('book.yml', 'series');
  const at = (key: string) => context.yamlKeyLine('book.yml', key, seriesLine ?? 1) ?? seriesLine;
  const book = `${series.after}, in ../${before.folder}`;
  const warn = (rule: string, key: string, message: string, fix: string) =>
    context.warn(rule, 'book.yml', at(key), message, fix);
  const theirs = before.manifest.series;
  if (!theirs) {
    warn(
      'series-previous',
      'after',
      `the book before this one, ${book}, is in no series`,
      `give its book.yml series: with id: ${series.id} and number: ${series.number - 1}, or name the right book in after:`,
    );
    return;
  }
  if (theirs.id !== series.id) {
    warn(
      'series-previous',
      'after',
      `the book before this one, ${book}, is in the series ${theirs.id}, not ${series.id}`,
      'write the same series id in both books, or name the right book in after:',
    );
    return;
  }
  const mine = manifest!.edition ?? 1;
  const its = before.manifest.edition ?? 1;
  if (mine !== its) {
    warn(
      'series-previous',
      'after',
      `the book before this one, ${book}, is ${editionText(its)} and this book ${editionText(mine)}: a series is told apart by edition, so the reader does not count one in the other`,
      `name in after: the book of ${editionText(mine)} that comes before this one`,
    );
    return;
  }
  if (series.number !== theirs.number + 1) {
    warn(
      'series-previous',
      'number',
      `this is book ${series.number} of the series, and the book before it, ${book}, is book ${theirs.number}`,
      `make this book number: ${theirs.number + 1}, or name the right book in after:`,
    );
  }
  const first = series.firstChapter ?? 1;
  if (first !== before.last + 1) {
    warn(
      'series-numbering',
      'first-chapter',
      `the book before this one, ${book}, ends at Chapter ${before.last}, so this book's chapters carry on from Chapter ${before.last + 1}, not ${first}`,
      `write first-chapter: ${before.last + 1} under series:`,
    );
  }
}
