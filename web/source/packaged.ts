// Which chapters a build packages and what the contents announce as still to come, and
// a chapter's title from its first level-1 heading.
import { chapterKey, chapterNumbers } from '../reader/package/model';
import type { CompiledChapter } from './chapter';
import type { SourceManifest } from './manifest';
import { headingText } from './sections';

/** The text of a chapter's first level-1 heading, or the fallback when it has none. */
export function chapterTitle(chapter: CompiledChapter, fallback: string): string {
  const heading = chapter.children.find((n) => n.type === 'heading' && Number(n.depth) === 1);
  const text = heading ? headingText(heading) : '';
  return text === '' ? fallback : text;
}

/** A chapter still to come: one without a packaged file, or a title the manifest announces. */
export interface ComingEntry {
  readonly id?: string;
  readonly number: number;
  readonly title: string;
}

/** What a build of the book packages. */
export interface PackagedChapters {
  readonly packaged: readonly CompiledChapter[];
  readonly released: readonly string[];
  readonly numbers: Readonly<Record<string, number>>;
  readonly titles: Readonly<Record<string, string>>;
  readonly allComing: readonly ComingEntry[];
  readonly coming: readonly ComingEntry[];
  readonly showComing: boolean;
  readonly inProgress: boolean;
  readonly partial: boolean;
}

/** The chapters a build packages under the manifest's release (every chapter with `all`). */
export function packagedChapters(
  chapters: readonly CompiledChapter[],
  manifest: SourceManifest,
  all = false,
): PackagedChapters {
  const ids = chapters.map((c) => chapterKey(c.file));
  const first = manifest.series?.firstChapter ?? 1;
  const numberList = chapterNumbers(ids, [...(manifest.front ?? []), ...(manifest.back ?? [])], first);
  const numbers: Record<string, number> = {};
  const titles: Record<string, string> = {};
  ids.forEach((id, i) => {
    if (numberList[i] !== undefined) numbers[id] = numberList[i]!;
    titles[id] = chapterTitle(chapters[i], id);
  });
  const release = all ? undefined : manifest.release;
  const releaseSet = release ? new Set(release.chapters.map((c) => chapterKey(c))) : undefined;
  const isPackaged = (id: string, i: number) =>
    !releaseSet || releaseSet.has(id) || (numberList[i] === undefined && !release?.approved);
  const packaged = chapters.filter((_, i) => isPackaged(ids[i], i));
  const released = ids.filter((id, i) => numberList[i] !== undefined && isPackaged(id, i));
  const unpackagedNumbered = ids.filter((id, i) => numberList[i] !== undefined && !isPackaged(id, i));
  const largest = Math.max(first - 1, ...Object.values(numbers));
  const allComing: ComingEntry[] = [
    ...unpackagedNumbered.map((id) => ({ id, number: numbers[id], title: titles[id] })),
    ...(manifest.coming ?? []).map((title, i) => ({ number: largest + 1 + i, title })),
  ];
  const showComing = release?.showComing !== false;
  const lastReleased = Math.max(-Infinity, ...released.map((id) => numbers[id]));
  const coming = showComing ? allComing : allComing.filter((entry) => entry.number < lastReleased);
  return {
    packaged,
    released,
    numbers,
    titles,
    allComing,
    coming,
    showComing,
    inProgress: allComing.length > 0,
    partial: unpackagedNumbered.length > 0,
  };
}
