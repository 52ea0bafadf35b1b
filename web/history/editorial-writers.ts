// The writers of the editorial files: each takes the file's text and answers the whole new
// text, changing only the entry it is asked to, so keys, comments and layout it does not touch
// stay as the author wrote them.
import { type Document, type Node, type Pair, YAMLMap, isMap, isScalar, isSeq, parseDocument } from 'yaml';
import type { EditorialState } from '../editorial/names';
import type { Thread, ThreadReply } from './editorial-comments';
import { EditorialEditError } from './editorial-errors';
import type { Approval } from './editorial-status';
import { EDITORIAL_YAML, scalarText, yamlMessage } from './editorial-yaml';

/** The changes `setChapterStatus` makes; null deletes a member, undefined leaves it. */
export interface ChapterChanges {
  readonly state?: EditorialState;
  readonly title?: string | null;
  readonly thesis?: string | null;
  readonly approved?: Approval | null;
}

/** The comment a new status file starts with. */
export const STATUS_FILE_HEADER =
  ' The state of each chapter and labelled section of this book (SPEC "Editorial"):\n' +
  ' absent, planned, drafted or approved. fenn status and fenn edit write it;\n' +
  ' only an approver of book.yml approves.';

const STATUS = 'editorial/status.yml';
const FIX_FIRST = 'fix it first (fenn check names the line)';
const CHAPTER_ORDER = ['state', 'title', 'thesis', 'approved', 'sections'];
const SECTION_ORDER = ['state', 'approved'];

/** Parses an editorial file for editing; a file that does not parse cannot be edited. */
export function parseForEdit(text: string, name: string): Document.Parsed {
  const doc = parseDocument(text, EDITORIAL_YAML);
  if (doc.errors.length > 0) {
    throw new EditorialEditError(
      `${name} cannot be read as YAML (${yamlMessage(doc.errors[0].message)}); ${FIX_FIRST}`,
    );
  }
  return doc;
}

const written = (doc: Document): string => doc.toString({ lineWidth: 0 });
const keyOf = (pair: Pair): string => scalarText(pair.key)?.trim() ?? '';
const chapterIdOf = (key: string): string => (key.endsWith('.md') ? key.slice(0, -3).trim() : key);
const isBlank = (node: unknown) =>
  node === null || node === undefined || (isScalar(node) && (node.value === null || String(node.value) === ''));

// Puts a map's keys in the given order; other keys follow in the order they had.
function orderKeys(map: YAMLMap, order: readonly string[]): void {
  const rank = (pair: Pair) => {
    const at = order.indexOf(keyOf(pair));
    return at < 0 ? order.length : at;
  };
  map.items = map.items
    .map((pair, index) => ({ pair, index }))
    .sort((a, b) => rank(a.pair) - rank(b.pair) || a.index - b.index)
    .map((x) => x.pair);
}

const approvalNode = (doc: Document, approval: Approval): Node => {
  const node = doc.createNode({ by: approval.by, at: approval.at, commit: approval.commit }) as YAMLMap;
  node.flow = true;
  return node;
};

// The status document's chapters map, made when the file is empty.
function chaptersOf(doc: Document): YAMLMap {
  if (isBlank(doc.contents)) {
    doc.contents = doc.createNode({}) as YAMLMap;
    if (!doc.commentBefore) doc.commentBefore = STATUS_FILE_HEADER;
  }
  const root = doc.contents;
  if (!isMap(root)) throw new EditorialEditError(`${STATUS} is not a map with chapters:; ${FIX_FIRST}`);
  let chapters: unknown = root.get('chapters', true);
  if (isBlank(chapters)) {
    chapters = doc.createNode({}) as YAMLMap;
    root.set(doc.createNode('chapters'), chapters);
  }
  if (!isMap(chapters)) throw new EditorialEditError(`chapters in ${STATUS} is not a map; ${FIX_FIRST}`);
  return chapters;
}

// The chapter's pair, inserted in id order when it is missing.
function chapterPair(doc: Document, chapters: YAMLMap, id: string, asMap: boolean): Pair {
  const found = chapters.items.find((pair) => chapterIdOf(keyOf(pair)) === id);
  if (found) return found;
  const value = asMap ? doc.createNode({ state: 'drafted' }) : doc.createNode('drafted');
  const pair = doc.createPair(id, value) as Pair;
  const after = chapters.items.findIndex((p) => keyOf(p) > id);
  if (after < 0) chapters.items.push(pair);
  else chapters.items.splice(after, 0, pair);
  return pair;
}

// Makes a short-form entry a map with its state.
function asEntryMap(doc: Document, pair: Pair): YAMLMap {
  if (isMap(pair.value)) return pair.value;
  const state = scalarText(pair.value)?.trim() || 'drafted';
  const map = doc.createNode({ state }) as YAMLMap;
  pair.value = map;
  return map;
}

/** Sets a chapter's state, title, thesis or approval in the status file's text. */
export function setChapterStatus(text: string, chapterId: string, changes: ChapterChanges): string {
  const doc = parseForEdit(text, STATUS);
  const chapters = chaptersOf(doc);
  const wantsMap =
    (changes.title !== undefined && changes.title !== null) ||
    (changes.thesis !== undefined && changes.thesis !== null) ||
    (changes.approved !== undefined && changes.approved !== null);
  const pair = chapterPair(doc, chapters, chapterId, wantsMap);
  if (!isMap(pair.value) && !wantsMap) {
    if (changes.state) pair.value = doc.createNode(changes.state);
    return written(doc);
  }
  const map = asEntryMap(doc, pair);
  if (changes.state) map.set('state', changes.state);
  for (const key of ['title', 'thesis'] as const) {
    const value = changes[key];
    if (value === null) map.delete(key);
    else if (value !== undefined) map.set(key, value);
  }
  if (changes.approved === null) map.delete('approved');
  else if (changes.approved) map.set('approved', approvalNode(doc, changes.approved));
  orderKeys(map, CHAPTER_ORDER);
  if (map.items.length === 1 && keyOf(map.items[0]) === 'state')
    pair.value = doc.createNode(scalarText(map.items[0].value) ?? 'drafted');
  return written(doc);
}

/** Sets a labelled section's state, and its approval when given, in the status file's text. */
export function setSectionStatus(
  text: string,
  chapterId: string,
  label: string,
  change: { state: EditorialState; approved?: Approval },
): string {
  const doc = parseForEdit(text, STATUS);
  const pair = chapterPair(doc, chaptersOf(doc), chapterId, true);
  const map = asEntryMap(doc, pair);
  if (isBlank(map.get('state', true))) map.set('state', 'drafted');
  let sections: unknown = map.get('sections', true);
  if (isBlank(sections)) {
    sections = doc.createNode({}) as YAMLMap;
    map.set('sections', sections);
  }
  if (!isMap(sections))
    throw new EditorialEditError(`the sections of ${chapterId} in ${STATUS} are not a map; ${FIX_FIRST}`);
  const value = change.approved
    ? (() => {
        const node = doc.createNode({ state: change.state }) as YAMLMap;
        node.set('approved', approvalNode(doc, change.approved!));
        orderKeys(node, SECTION_ORDER);
        return node;
      })()
    : doc.createNode(change.state);
  const existing = sections.items.find((p) => keyOf(p).toLowerCase() === label.trim().toLowerCase());
  if (existing) existing.value = value;
  else sections.items.push(doc.createPair(label, value) as Pair);
  orderKeys(map, CHAPTER_ORDER);
  return written(doc);
}

// The comment document's list, made when the file is empty.
function threadsOf(doc: Document, name: string) {
  if (isBlank(doc.contents)) doc.contents = doc.createNode([]) as never;
  const root = doc.contents;
  if (!isSeq(root)) throw new EditorialEditError(`${name} is not a list of comments; ${FIX_FIRST}`);
  return root;
}

/** Appends a comment thread to a comment file's text. */
export function appendComment(text: string, name: string, thread: Omit<Thread, 'line'>): string {
  const doc = parseForEdit(text, name);
  const list = threadsOf(doc, name);
  const map = doc.createNode({ id: thread.id }) as YAMLMap;
  const anchor = Object.fromEntries(Object.entries(thread.anchor ?? {}).filter(([, v]) => v !== undefined));
  if (Object.keys(anchor).length > 0) {
    const node = doc.createNode(anchor) as YAMLMap;
    node.flow = true;
    map.set('anchor', node);
  }
  map.set('by', thread.by);
  map.set('at', thread.at);
  map.set('status', thread.status);
  map.set('body', thread.body);
  if (thread.replies.length > 0) map.set('replies', doc.createNode(thread.replies.map(replyValue)));
  list.items.push(map);
  return written(doc);
}

const replyValue = (reply: ThreadReply) => ({
  by: reply.by,
  at: reply.at,
  ...(reply.status ? { status: reply.status } : {}),
  ...(reply.commit ? { commit: reply.commit } : {}),
  ...(reply.body ? { body: reply.body } : {}),
});

/** Appends a reply to a thread of a comment file's text, setting the thread's status when the reply does. */
export function appendReply(text: string, name: string, threadId: string, reply: ThreadReply): string {
  const doc = parseForEdit(text, name);
  const list = threadsOf(doc, name);
  const thread = list.items.find((item) => isMap(item) && scalarText(item.get('id', true))?.trim() === threadId.trim());
  if (!isMap(thread)) throw new EditorialEditError(`${name} has no comment ${threadId}`);
  if (reply.status) thread.set('status', reply.status);
  let replies: unknown = thread.get('replies', true);
  if (isBlank(replies) || (isSeq(replies) && replies.items.length === 0)) {
    replies = doc.createNode([]);
    thread.set('replies', replies);
  }
  if (!isSeq(replies))
    throw new EditorialEditError(`the replies of comment ${threadId} in ${name} are not a list; ${FIX_FIRST}`);
  replies.items.push(doc.createNode(replyValue(reply)));
  return written(doc);
}
