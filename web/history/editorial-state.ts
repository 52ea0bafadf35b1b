// The editorial state listing the editor's margin, chapter panel and review copy show: every
// chapter and labelled section with its state, approval, whether it changed since, and its comments.
import type { EditorialState, ThreadStatus } from '../editorial/names';
import { chapterKey, chapterNumbers } from '../reader/package/model';
import type { CompiledChapter } from '../source/chapter';
import type { SourceManifest } from '../source/manifest';
import { chapterTitle } from '../source/packaged';
import { blockIds, labelledSections, sectionSource, unlabelledSections } from '../source/sections';
import { type Thread, countStatuses } from './editorial-comments';
import { type EditorialRecord, type Versioning, commentThreads, versioningOf } from './editorial-record';
import type { Approval, ChapterStatus } from './editorial-status';
import type { GitOps } from './git-ops';

/** One labelled section's row. */
export interface SectionRow {
  readonly label: string;
  readonly title: string;
  readonly line: number;
  readonly state: EditorialState;
  /** Whether the status file has an entry for it. */
  readonly listed: boolean;
  readonly approved?: Approval;
  /** What changed since the approval, when something did. */
  readonly changed?: string;
  readonly comments: Record<ThreadStatus, number>;
}

/** One chapter's row. */
export interface ChapterRow {
  readonly id: string;
  readonly file?: string;
  readonly title: string;
  readonly number?: number;
  readonly front: boolean;
  readonly state: EditorialState;
  readonly listed: boolean;
  readonly thesis?: string;
  readonly outline?: string;
  readonly approved?: Approval;
  readonly changed?: string;
  readonly unsaved: boolean;
  readonly sections: readonly SectionRow[];
  readonly unlabelled: readonly { title: string; line: number; ordinal: number }[];
  readonly comments: Record<ThreadStatus, number>;
}

/** The whole listing. */
export interface EditorialListing {
  readonly chapters: readonly ChapterRow[];
  readonly book: Record<ThreadStatus, number>;
  readonly versioning: Versioning;
}

/** What the listing is built from. */
export interface EditorialStateInput {
  readonly folder: string;
  readonly record: EditorialRecord;
  readonly git?: GitOps | false;
  readonly versioning?: Versioning;
  readonly manifest?: SourceManifest;
  readonly chapters: readonly CompiledChapter[];
  /** Each chapter file's text, by its book path. */
  readonly sources: ReadonlyMap<string, string>;
}

const lf = (text: string) => text.replace(/\r\n/g, '\n');

/**
 * What changed in a chapter (or one labelled section of it) since the approval's commit, as a
 * sentence; undefined when nothing did. Line endings do not count.
 */
export async function approvalChange(
  folder: string,
  git: GitOps,
  approval: Approval,
  file: string,
  current: string,
  label?: string,
): Promise<string | undefined> {
  const short = approval.commit.slice(0, 7);
  const then = await git.show(folder, approval.commit, file);
  if (then === undefined) {
    const resolved = await git.resolve(folder, approval.commit).catch(() => undefined);
    return resolved === undefined
      ? `its approval names commit ${approval.commit}, which this repository does not have`
      : `${file} is not in commit ${approval.commit} under this name`;
  }
  if (label === undefined) {
    return lf(then) === lf(current) ? undefined : `${file} changed since it was approved at ${short}`;
  }
  const before = sectionSource(lf(then), label);
  if (before === undefined) return `section ${label} is not in commit ${short}`;
  return before === sectionSource(lf(current), label)
    ? undefined
    : `section ${label} changed since it was approved at ${short}`;
}

// A GitOps whose `show` answers are remembered for one listing.
function cachedShows(git: GitOps): GitOps {
  const shows = new Map<string, Promise<string | undefined>>();
  return Object.assign(Object.create(git) as GitOps, {
    show(dir: string, rev: string, path: string) {
      const key = `${rev}\u0000${path}`;
      let answer = shows.get(key);
      if (!answer) {
        answer = git.show(dir, rev, path);
        shows.set(key, answer);
      }
      return answer;
    },
  });
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const sameLabel = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** The editorial state of every chapter and labelled section, for the editor's panels. */
export async function editorialState(input: EditorialStateInput): Promise<EditorialListing> {
  const { folder, record, manifest } = input;
  const versioning = input.versioning ?? (await versioningOf(folder, input.git));
  const git = versioning.kind === 'versioned' && input.git ? cachedShows(input.git) : undefined;
  const changedPaths = git ? await git.changes(folder, ['chapters']).catch(() => [] as string[]) : [];
  const unsaved = (file: string) => changedPaths.some((p) => p === file || p.endsWith(`/${file}`));

  const compiled = new Map(input.chapters.map((c) => [chapterKey(c.file), c]));
  const entries = new Map<string, ChapterStatus>((record.status ?? []).map((e) => [e.id.normalize('NFC'), e]));
  const ids = [...new Set([...compiled.keys(), ...entries.keys()])].sort(byCodeUnits);
  const frontBack = [...(manifest?.front ?? []), ...(manifest?.back ?? [])].map(chapterKey);
  const numberList = chapterNumbers(
    input.chapters.map((c) => c.file),
    frontBack,
    manifest?.series?.firstChapter ?? 1,
  );
  const numbers = new Map(input.chapters.map((c, i) => [chapterKey(c.file), numberList[i]]));

  const rows: ChapterRow[] = [];
  for (const id of ids) {
    const entry = entries.get(id);
    const chapter = compiled.get(id);
    const threads = commentThreads(record, id);
    const state: EditorialState = entry?.state ?? 'drafted';
    const source = chapter ? input.sources.get(chapter.file) : undefined;
    const changed =
      git && chapter && source !== undefined && entry?.approved && state === 'approved'
        ? await approvalChange(folder, git, entry.approved, chapter.file, source)
        : undefined;
    const sections: SectionRow[] = [];
    if (chapter) {
      const lastLine = source === undefined ? 0 : source.split(/\r?\n/).length;
      const blocks = blockIds(chapter);
      for (const section of labelledSections(chapter, lastLine)) {
        const own = Object.entries(entry?.sections ?? {}).find(([label]) => sameLabel(label, section.label))?.[1];
        const sectionState = own?.state ?? state;
        const approved = sectionState === 'approved' ? (own?.approved ?? entry?.approved) : undefined;
        const sectionChanged =
          git && approved && source !== undefined
            ? await approvalChange(folder, git, approved, chapter.file, source, section.label)
            : undefined;
        const inside = (t: Thread) =>
          (t.anchor?.section !== undefined && sameLabel(t.anchor.section, section.label)) ||
          (t.anchor?.block !== undefined &&
            blocks.some((b) => b.id === t.anchor!.block && b.line >= section.line && b.line <= section.endLine));
        sections.push({
          label: section.label,
          title: section.title,
          line: section.line,
          state: sectionState,
          listed: own !== undefined,
          ...(approved ? { approved } : {}),
          ...(sectionChanged ? { changed: sectionChanged } : {}),
          comments: countStatuses(threads.filter(inside)),
        });
      }
    }
    const number = numbers.get(id);
    rows.push({
      id,
      ...(chapter ? { file: chapter.file } : {}),
      title: chapter ? chapterTitle(chapter, entry?.title ?? id) : (entry?.title ?? id),
      ...(number !== undefined ? { number } : {}),
      front: frontBack.includes(id),
      state,
      listed: entry !== undefined,
      ...(entry?.thesis ? { thesis: entry.thesis } : {}),
      ...(record.outlines.has(id) ? { outline: `editorial/outlines/${id}.md` } : {}),
      ...(entry?.approved ? { approved: entry.approved } : {}),
      ...(changed ? { changed } : {}),
      unsaved: chapter ? unsaved(chapter.file) : false,
      sections,
      unlabelled: chapter ? unlabelledSections(chapter) : [],
      comments: countStatuses(threads),
    });
  }
  return { chapters: rows, book: countStatuses(commentThreads(record, '_book')), versioning };
}
