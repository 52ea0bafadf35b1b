// editorial/status.yml read into chapter and section states with their approvals. Every
// problem is one finding at its line; an entry with a problem is left out and the rest read.
import { type Pair, isMap, isScalar } from 'yaml';
import { EDITORIAL_STATES, type EditorialState } from '../editorial/names';
import { nearestName } from '../source/split';
import { type Diagnostic, diagnostic } from './diagnostic';
import {
  EDITORIAL_COMMIT,
  EDITORIAL_TIME,
  EntryProblem,
  type EditorialYaml,
  isEmptyValue,
  readEditorialYaml,
  scalarText,
} from './editorial-yaml';

/** Who approved a chapter or section, when, and the commit holding the approved text. */
export interface Approval {
  readonly by: string;
  readonly at: string;
  readonly commit: string;
}

/** A labelled section's state, with its own approval when it has one. */
export interface SectionStatus {
  readonly state: EditorialState;
  readonly approved?: Approval;
  readonly line?: number;
}

/** One chapter's entry of the status file. */
export interface ChapterStatus {
  readonly id: string;
  readonly state: EditorialState;
  readonly title?: string;
  readonly thesis?: string;
  readonly approved?: Approval;
  readonly sections: Readonly<Record<string, SectionStatus>>;
  readonly line?: number;
}

/** What reading the status file gives: the chapters (none when it could not be read) and the findings. */
export interface StatusFileRead {
  readonly status?: readonly ChapterStatus[];
  readonly diagnostics: readonly Diagnostic[];
}

const RULE = 'status-file';
const EXAMPLE = 'chapters:\n  01-first: drafted\n  02-second: { state: planned, thesis: What the chapter is for. }';
const APPROVAL_FIX =
  'write approved: { by: Your Name, at: 2026-10-17, commit: e3d410c }; fenn status writes it when an approver approves';
const CHAPTER_KEYS = ['state', 'title', 'thesis', 'approved', 'sections'];
const SECTION_KEYS = ['state', 'approved'];
const APPROVAL_KEYS = ['by', 'at', 'commit'];

/** A state word as the files may write it, or the finding's message and fix. */
function readState(node: unknown, who: string, line: number | undefined): EditorialState {
  const text = scalarText(node)?.trim().toLowerCase() ?? '';
  if (text === '')
    throw new EntryProblem(`${who} has no state`, 'add state: drafted (or absent, planned, approved)', line);
  if ((EDITORIAL_STATES as readonly string[]).includes(text)) return text as EditorialState;
  const near = nearestName(text, EDITORIAL_STATES);
  throw new EntryProblem(
    `${who} has the state "${scalarText(node)!.trim()}", which is not a state`,
    `${near ? `did you mean "${near}"? ` : ''}the states are absent, planned, drafted and approved`,
    line,
  );
}

const keyText = (pair: Pair): string => scalarText(pair.key)?.trim() ?? '';

/** An approval map checked member by member. */
function readApproval(node: unknown, who: string, file: EditorialYaml): Approval {
  const line = file.lineOf(node);
  if (!isMap(node))
    throw new EntryProblem(`the approval of ${who} must be a map with by, at and commit`, APPROVAL_FIX, line);
  for (const pair of node.items) {
    if (!APPROVAL_KEYS.includes(keyText(pair))) {
      throw new EntryProblem(
        `the approval of ${who} has "${keyText(pair)}", which it does not take`,
        'an approval takes by, at and commit',
        file.lineOf(pair.key) ?? line,
      );
    }
  }
  const by = scalarText(node.get('by', true))?.trim() ?? '';
  if (by === '') throw new EntryProblem(`the approval of ${who} does not say who approved (by:)`, APPROVAL_FIX, line);
  const found = (text: string) => (text === '' ? '' : `, found "${text}"`);
  const at = scalarText(node.get('at', true))?.trim() ?? '';
  if (!EDITORIAL_TIME.test(at)) {
    throw new EntryProblem(
      `the approval of ${who} needs its date as YYYY-MM-DD in at:${found(at)}`,
      APPROVAL_FIX,
      line,
    );
  }
  const commit = scalarText(node.get('commit', true))?.trim() ?? '';
  if (!EDITORIAL_COMMIT.test(commit)) {
    throw new EntryProblem(
      `the approval of ${who} needs the commit that holds the approved text (7 to 40 hexadecimal digits) in commit:${found(commit)}`,
      APPROVAL_FIX,
      line,
    );
  }
  return { by, at, commit: commit.toLowerCase() };
}

/** One section entry of a chapter. */
function readSection(
  id: string,
  label: string,
  value: unknown,
  line: number | undefined,
  chapterApproved: boolean,
  file: EditorialYaml,
): SectionStatus {
  const where = `section ${label} of ${id}`;
  if (isScalar(value) || value === null) {
    const state = readState(value, where, line);
    if (state === 'approved' && !chapterApproved) throw missingSectionApproval(id, label, line);
    return { state, ...(line !== undefined ? { line } : {}) };
  }
  if (!isMap(value)) {
    throw new EntryProblem(
      `${where} must be a state, or a map with state and approved`,
      `write ${label}: drafted`,
      line,
    );
  }
  for (const pair of value.items) {
    if (!SECTION_KEYS.includes(keyText(pair))) {
      throw new EntryProblem(
        `${where} has "${keyText(pair)}", which a section does not take`,
        'a section takes state and approved',
        file.lineOf(pair.key) ?? line,
      );
    }
  }
  const state = readState(value.get('state', true), where, line);
  const approvalNode = value.get('approved', true);
  const approved = isEmptyValue(approvalNode) ? undefined : readApproval(approvalNode, where, file);
  if (approved && state !== 'approved') {
    throw new EntryProblem(
      `${where} has an approval but its state is ${state}`,
      'remove approved:, or set its state to approved',
      line,
    );
  }
  if (state === 'approved' && !approved && !chapterApproved) throw missingSectionApproval(id, label, line);
  return { state, ...(approved ? { approved } : {}), ...(line !== undefined ? { line } : {}) };
}

const missingSectionApproval = (id: string, label: string, line: number | undefined) =>
  new EntryProblem(
    `section ${label} of ${id} is approved, but neither it nor its chapter has an approval record`,
    `approve it with fenn status ${id} ${label} approved, which records who approved, when and at which commit`,
    line,
  );

const missingApproval = (id: string, line: number | undefined) =>
  new EntryProblem(
    `${id} is approved, but has no approval record`,
    `approve it with fenn status ${id} approved, which records who approved, when and at which commit; or set it back to drafted`,
    line,
  );

/** One chapter entry, short or long form. */
function readChapter(id: string, value: unknown, line: number | undefined, file: EditorialYaml): ChapterStatus {
  const at = line !== undefined ? { line } : {};
  if (isScalar(value) || value === null) {
    const state = readState(value, id, line);
    if (state === 'approved') throw missingApproval(id, line);
    return { id, state, sections: {}, ...at };
  }
  if (!isMap(value)) {
    throw new EntryProblem(
      `${id} must be a state, or a map with its state`,
      `write ${id}: drafted, or ${id}: { state: planned, thesis: What the chapter is for. }`,
      line,
    );
  }
  for (const pair of value.items) {
    if (!CHAPTER_KEYS.includes(keyText(pair))) {
      throw new EntryProblem(
        `${id} has "${keyText(pair)}", which a chapter's entry does not take`,
        'a chapter takes state, title, thesis, approved and sections',
        file.lineOf(pair.key) ?? line,
      );
    }
  }
  const state = readState(value.get('state', true), id, line);
  const titleNode = value.get('title', true);
  let title: string | undefined;
  if (!isEmptyValue(titleNode)) {
    const text = scalarText(titleNode)?.trim();
    if (text === undefined || /[\r\n]/.test(text)) {
      throw new EntryProblem(`the title of ${id} must be one line of text`, "write title: The chapter's title", line);
    }
    title = text;
  }
  const thesisNode = value.get('thesis', true);
  let thesis: string | undefined;
  if (!isEmptyValue(thesisNode)) {
    const text = scalarText(thesisNode);
    if (text === undefined) {
      throw new EntryProblem(
        `the thesis of ${id} must be text`,
        'write thesis: What the chapter is for, in one sentence.',
        line,
      );
    }
    thesis = text.replace(/\s+/g, ' ').trim();
  }
  const approvalNode = value.get('approved', true);
  const approved = isEmptyValue(approvalNode) ? undefined : readApproval(approvalNode, id, file);
  if (approved && state !== 'approved') {
    throw new EntryProblem(
      `${id} has an approval but its state is ${state}`,
      'remove approved:, or approve it again with fenn status',
      line,
    );
  }
  if (state === 'approved' && !approved) throw missingApproval(id, line);
  const sections: Record<string, SectionStatus> = {};
  const sectionsNode = value.get('sections', true);
  if (!isEmptyValue(sectionsNode)) {
    if (!isMap(sectionsNode)) {
      throw new EntryProblem(
        `the sections of ${id} must be a map from section labels to states`,
        'write sections:\n      my-section: drafted',
        file.lineOf(sectionsNode) ?? line,
      );
    }
    for (const pair of sectionsNode.items) {
      const label = keyText(pair);
      sections[label] = readSection(id, label, pair.value, file.lineOf(pair.key), approved !== undefined, file);
    }
  }
  return {
    id,
    state,
    ...(title !== undefined ? { title } : {}),
    ...(thesis ? { thesis } : {}),
    ...(approved ? { approved } : {}),
    sections,
    ...at,
  };
}

/** Reads editorial/status.yml into chapter entries and findings (rule "status-file"). */
export function readStatusFile(input: { path: string; content: string }): StatusFileRead {
  const diagnostics: Diagnostic[] = [];
  const { path } = input;
  const report = (message: string, fix: string, line?: number) =>
    diagnostics.push(
      diagnostic({ severity: 'error', rule: RULE, file: path, message, ...(line !== undefined ? { line } : {}), fix }),
    );
  const file = readEditorialYaml(path, input.content, RULE, diagnostics);
  if (!file) return { diagnostics };
  const root = file.doc.contents;
  if (isEmptyValue(root)) return { status: [], diagnostics };
  if (!isMap(root)) {
    report(`${path} must be a map with chapters:`, `write ${EXAMPLE}`, file.lineOf(root));
    return { diagnostics };
  }
  for (const pair of root.items) {
    if (keyText(pair) !== 'chapters') {
      report(
        `${path} has "${keyText(pair)}", which it does not take`,
        'status.yml takes "chapters", a map from chapter ids to their states',
        file.lineOf(pair.key),
      );
    }
  }
  const chapters = root.get('chapters', true);
  if (isEmptyValue(chapters)) return { status: [], diagnostics };
  if (!isMap(chapters)) {
    report(
      `chapters in ${path} must be a map from chapter ids to their states`,
      `write ${EXAMPLE}`,
      file.lineOf(chapters),
    );
    return { status: [], diagnostics };
  }
  const status: ChapterStatus[] = [];
  const seen = new Set<string>();
  for (const pair of chapters.items) {
    const line = file.lineOf(pair.key) ?? file.lineOf(pair.value);
    const key = keyText(pair);
    const id = key.endsWith('.md') ? key.slice(0, -3).trim() : key;
    if (id === '') {
      report("a chapter's entry has no chapter id", 'name the chapter by its file name without .md', line);
      continue;
    }
    if (seen.has(id)) {
      report(`${id} is listed twice`, 'keep one entry per chapter', line);
      continue;
    }
    seen.add(id);
    if (key !== id) report(`${key} names a chapter with .md`, `name it ${id}, the file name without .md`, line);
    try {
      status.push(readChapter(id, pair.value, line, file));
    } catch (problem) {
      if (!(problem instanceof EntryProblem)) throw problem;
      report(problem.message, problem.fix, problem.line ?? line);
    }
  }
  return { status, diagnostics };
}
