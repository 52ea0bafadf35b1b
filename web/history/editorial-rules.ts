// The editorial rules of a check run: the editorial record held against the book (unknown
// chapters and sections, approvers, the style of drafted and approved chapters, text changed
// since its approval, stray comment and outline files) and the conditions of release: approved.
import { BOOK_CHAPTER, EDITORIAL_STATUS_FILE } from '../editorial/names';
import { chapterKey } from '../reader/package/model';
import type { CompiledChapter } from '../source/chapter';
import type { SourceManifest } from '../source/manifest';
import { labelledSections } from '../source/sections';
import { nearestName } from '../source/split';
import type { CheckContext } from './context';
import { type EditorialRecord, versioningOf } from './editorial-record';
import { type EditorialListing, editorialState } from './editorial-state';
import { GIT_INSTALL_ADVICE, type GitOps } from './git-ops';
import { isChildAudience, styleCheck, styleFix } from './style';

/**
 * Style verdicts by chapter text and options, across runs: the editor checks the book after every
 * change, and most chapters did not change; the table is emptied when it grows past its limit.
 */
const STYLED = new Map<string, ReturnType<typeof styleCheck>>();
const STYLED_LIMIT = 500;

/** The house-style check of one text, remembered. */
function styleOf(text: string, options: Parameters<typeof styleCheck>[1]): ReturnType<typeof styleCheck> {
  const key = `${JSON.stringify(options)}\u0000${text}`;
  const known = STYLED.get(key);
  if (known) return known;
  const result = styleCheck(text, options);
  if (STYLED.size >= STYLED_LIMIT) STYLED.clear();
  STYLED.set(key, result);
  return result;
}

/** What the editorial rules need beside the context and the record. */
export interface EditorialRuleOptions {
  readonly dir: string;
  readonly git?: GitOps | false;
  /** Every chapter is treated as released (the release conditions do not apply). */
  readonly all?: boolean;
  /** Whether release: approved applies to this run. */
  readonly approvedRelease?: boolean;
  /** The chapter ids the release ships. */
  readonly released?: readonly string[];
}

const near = (id: string, candidates: Iterable<string>) => nearestName(id, candidates);

/** Runs the editorial rules and gives the editorial state listing. */
export async function editorialRules(
  context: CheckContext,
  record: EditorialRecord,
  options: EditorialRuleOptions,
): Promise<EditorialListing> {
  for (const d of record.diagnostics) context.report(d);
  const versioning = await versioningOf(options.dir, options.git);
  if (versioning.kind === 'not-versioned') {
    context.warn(
      'source-not-versioned',
      '.',
      undefined,
      'the book is not in a git repository, so it has no history: no versions to compare or bring back, and no approvals',
      'run fenn init in the book folder (or git init), then fenn save "First version"',
    );
  } else if (versioning.kind === 'no-git') {
    context.warn(
      'source-not-versioned',
      '.',
      undefined,
      'git is not installed, so the book has no history: no versions to compare or bring back, and no approvals',
      `${GIT_INSTALL_ADVICE}; then run fenn init in the book folder`,
    );
  }
  const manifest = context.book.manifest as SourceManifest | undefined;
  const chapters = context.book.chapters as readonly CompiledChapter[];
  const sources = new Map(context.files.chapters.map((c) => [c.path, c.content]));
  const model = await editorialState({
    folder: options.dir,
    record,
    git: options.git,
    versioning,
    manifest,
    chapters,
    sources,
  });

  const byId = new Map(chapters.map((c) => [chapterKey(c.file), c]));
  const entries = record.status ?? [];
  const listed = new Set(entries.map((e) => e.id.normalize('NFC')));
  const unlisted = [...byId.keys()].filter((id) => !listed.has(id));
  const approvers = manifest?.approvers ?? [];
  const STATUS = EDITORIAL_STATUS_FILE;

  for (const entry of entries) {
    const id = entry.id.normalize('NFC');
    const chapter = byId.get(id);
    if (!chapter) {
      if (entry.state === 'drafted' || entry.state === 'approved') {
        const n = near(id, unlisted);
        context.error(
          'status-unknown-chapter',
          STATUS,
          entry.line,
          `${id} is ${entry.state}, but the book has no chapter ${id} (chapters/${id}.md)`,
          n
            ? `did you mean ${n}? A renamed chapter's entry takes its new file name`
            : 'name a chapter by its file name without .md, or set it to planned until its file exists',
        );
      } else if (entry.title === undefined) {
        context.error(
          'status-file',
          STATUS,
          entry.line,
          `${id} has no file yet and no title`,
          "give it a title, such as title: The chapter's title; it becomes a coming chapter under release: approved",
        );
      }
    }
    if (entry.state === 'planned' && !entry.thesis && !record.outlines.has(id)) {
      context.error(
        'status-file',
        STATUS,
        entry.line,
        `${id} is planned, but has neither a thesis nor an outline`,
        `add thesis: What the chapter is for, in one sentence; or write editorial/outlines/${id}.md`,
      );
    }
    if (chapter) {
      const text = sources.get(chapter.file) ?? '';
      const labels = labelledSections(chapter, text.split(/\r?\n/).length).map((s) => s.label);
      for (const [label, section] of Object.entries(entry.sections)) {
        if (labels.some((l) => l.toLowerCase() === label.toLowerCase())) continue;
        const n = near(label, labels);
        context.error(
          'status-unknown-section',
          STATUS,
          section.line ?? entry.line,
          `${id} has no labelled section ${label}`,
          n
            ? `did you mean ${n}?`
            : labels.length > 0
              ? `its labelled sections are ${labels.join(', ')}`
              : `put (${label})= on its own line right before the section's heading in ${chapter.file}`,
        );
      }
    }
    const approvals = [
      { what: id, by: entry.approved?.by, line: entry.line },
      ...Object.entries(entry.sections).map(([label, s]) => ({
        what: `section ${label} of ${id}`,
        by: s.approved?.by,
        line: s.line ?? entry.line,
      })),
    ];
    for (const { what, by, line } of approvals) {
      if (by === undefined || approvers.includes(by)) continue;
      context.error(
        'status-approver',
        STATUS,
        line,
        `${what} was approved by ${by}, who is not an approver of this book`,
        approvers.length === 0
          ? `name the book's approvers in book.yml (approvers: [${by}]), as git config user.name gives each name; or set it back to drafted`
          : `book.yml names ${approvers.join(', ')}; an approver approves it again with fenn status, or set it back to drafted`,
      );
    }
  }

  // Drafted and approved chapters are held to the house style.
  const frontBack = new Set([...(manifest?.front ?? []), ...(manifest?.back ?? [])].map(chapterKey));
  const reprint = new Set((manifest?.reprint ?? []).map(chapterKey));
  for (const row of model.chapters) {
    if (!row.file || (row.state !== 'drafted' && row.state !== 'approved')) continue;
    const result = styleOf(sources.get(row.file) ?? '', {
      child: isChildAudience(manifest?.audience),
      lang: typeof manifest?.language === 'string' ? manifest.language : undefined,
      front: frontBack.has(row.id),
      reprint: reprint.has(row.id),
    });
    for (const issue of result.issues) {
      if (issue.severity !== 'error') continue;
      context.error(
        'status-style',
        row.file,
        issue.line,
        `${issue.message} (${issue.kind}), in a chapter that is ${row.state}`,
        `${styleFix(issue.kind)}; a ${row.state} chapter passes the style check, or set it back to planned with fenn status ${row.id} planned`,
      );
    }
  }

  // Text changed since its approval.
  const shipped = new Set(options.released ?? []);
  const strict = options.approvedRelease === true && !options.all;
  const entryOf = new Map(entries.map((e) => [e.id.normalize('NFC'), e]));
  for (const row of model.chapters) {
    const entry = entryOf.get(row.id);
    const changes: { what: string; why: string; line?: number }[] = [];
    if (row.changed) changes.push({ what: row.id, why: row.changed, line: entry?.line });
    for (const section of row.sections) {
      if (!section.changed || (row.changed && !section.listed)) continue;
      const own = Object.entries(entry?.sections ?? {}).find(([l]) => l.toLowerCase() === section.label.toLowerCase());
      changes.push({
        what: `section ${section.label} of ${row.id}`,
        why: section.changed,
        line: own?.[1].line ?? entry?.line,
      });
    }
    for (const { what, why, line } of changes) {
      if (strict && shipped.has(row.id)) {
        context.error(
          'release-changed',
          STATUS,
          line,
          `${what} changed since its approval (${why}), and release: approved ships only text an approver approved`,
          `an approver reads it again and approves it with fenn status ${row.id} approved (fenn edit shows what changed), or bring back the approved version`,
        );
      } else {
        context.warn(
          'status-changed',
          STATUS,
          line,
          `${what} changed since its approval: ${why}`,
          `an approver reads it again and approves it, or sets it back to drafted (fenn status ${row.id} drafted); fenn edit shows what changed`,
        );
      }
    }
  }

  // Comment and outline files for chapters the book does not know.
  const known = new Set([...byId.keys(), ...listed]);
  for (const [id, { file }] of record.comments) {
    if (id === BOOK_CHAPTER || known.has(id)) continue;
    const n = near(id, known);
    context.error(
      'comment-unknown-chapter',
      file,
      undefined,
      `${file} holds comments on ${id}, which is not a chapter of the book or of editorial/status.yml`,
      n
        ? `did you mean ${n}? A renamed chapter's comments file takes its new file name`
        : "rename the file after the chapter's file name, or move its comments into editorial/comments/_book.yml",
    );
  }
  for (const id of record.outlines) {
    if (known.has(id)) continue;
    const n = near(id, known);
    const file = `editorial/outlines/${id}.md`;
    context.warn(
      'outline-unknown-chapter',
      file,
      undefined,
      `${file} outlines ${id}, which is not a chapter of the book or of editorial/status.yml`,
      n
        ? `did you mean ${n}? Rename the outline after the chapter's file name`
        : "rename it after the chapter's file name, or list the chapter in editorial/status.yml as planned",
    );
  }

  // What release: approved needs.
  if (strict) {
    const line = context.yamlKeyLine('book.yml', 'release');
    if (versioning.kind !== 'versioned') {
      context.error(
        'release-unversioned',
        'book.yml',
        line,
        'release: approved ships only approved text, and without git fenn cannot tell whether an approved chapter changed since its approval',
        versioning.kind === 'no-git'
          ? 'install git, then run fenn init in the book folder'
          : versioning.kind === 'off'
            ? 'unset FENN_GIT=off'
            : 'run fenn init in the book folder, then fenn save "First version"',
      );
    }
    const withFile = model.chapters.filter((row) => row.file !== undefined);
    if (!withFile.some((row) => row.state === 'approved' && !frontBack.has(row.id))) {
      context.error(
        'release-none-approved',
        'book.yml',
        line,
        'release: approved ships the approved chapters, and no chapter is approved yet',
        'an approver approves the finished chapters with fenn status or in fenn edit; until then remove release: approved, or name the chapters with release: chapters: [...]',
      );
    }
    const front = new Set((manifest?.front ?? []).map(chapterKey));
    for (const row of withFile) {
      if (!frontBack.has(row.id) || row.state === 'approved') continue;
      context.warn(
        'release-front-unapproved',
        'book.yml',
        line,
        `${row.id} is ${front.has(row.id) ? 'front' : 'back'} matter that is ${row.state}, so release: approved leaves it out`,
        `an approver approves it with fenn status ${row.id} approved`,
      );
    }
  }
  return model;
}
