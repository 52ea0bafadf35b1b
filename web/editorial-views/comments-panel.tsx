// The margin's comments: start a comment on the chapter, a block or the selected words, the new
// comment form, and the chapter's and the whole book's threads under a filter.
import { useContext, useId, useState } from 'preact/hooks';
import type { Anchor } from '../editorial/problems';
import type { ThreadStatus } from '../editorial/names';
import { EditorBusyContext } from '../editor/backend-context';
import type { PlacedThread } from '../history/editorial-ops';
import type { ChapterRow } from '../history/editorial-state';
import type { EditorState } from '../editor/backend';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';
import { type PageBlock, ThreadCard } from './thread-card';

/** A comment being written: where it is pinned, if anywhere. */
export interface CommentDraft {
  readonly anchor?: Anchor;
}

/** The filters of the thread list: their values and labels. */
export const THREAD_FILTERS = [
  ['unresolved', 'Not resolved'],
  ['open', 'Open'],
  ['addressed', 'Addressed'],
  ['resolved', 'Resolved'],
  ['reopened', 'Reopened'],
  ['all', 'All'],
] as const;

/** One filter's value. */
export type ThreadFilter = (typeof THREAD_FILTERS)[number][0];

/** Whether a thread shows under a filter. */
export const passes = (filter: ThreadFilter, status: ThreadStatus): boolean =>
  filter === 'all' ? true : filter === 'unresolved' ? status !== 'resolved' : status === filter;

/** Properties of the comments panel. */
export interface CommentsPanelProps {
  readonly backend: EditorialBackend;
  readonly view: EditorState | undefined;
  readonly chapter: ChapterRow | undefined;
  readonly threads: readonly PlacedThread[];
  readonly bookThreads: readonly PlacedThread[];
  readonly blocks: readonly PageBlock[];
  readonly draft: CommentDraft | undefined;
  readonly setDraft: (draft: CommentDraft | undefined) => void;
  readonly picking: boolean;
  readonly setPicking: (on: boolean) => void;
  readonly active: string | undefined;
  readonly showThread: (thread: PlacedThread) => void;
  readonly act: EditorialPartProps['act'];
}

/** The comments tab of the margin. */
export function CommentsPanel(props: CommentsPanelProps) {
  const { view, chapter, threads, bookThreads, draft, setDraft, picking, setPicking } = props;
  const [filter, setFilter] = useState<ThreadFilter>('unresolved');
  const id = useId();
  if (!view) return <p class="fenn-ed-quiet">Reading the editorial record…</p>;
  if (!chapter) return <p class="fenn-ed-quiet">Open a chapter to see its comments.</p>;
  const shown = threads.filter((t) => passes(filter, t.status));
  const shownBook = bookThreads.filter((t) => passes(filter, t.status));
  const card = (t: PlacedThread) => (
    <ThreadCard
      key={t.id}
      backend={props.backend}
      view={view}
      thread={t}
      chapter={chapter}
      blocks={props.blocks}
      active={props.active === t.id}
      showThread={props.showThread}
      act={props.act}
    />
  );
  return (
    <div class="fenn-ed-comments">
      <div class="fenn-ed-buttons">
        <button type="button" onClick={() => setDraft({})}>
          Comment on the chapter
        </button>
        <button type="button" aria-pressed={picking} onClick={() => setPicking(!picking)}>
          Comment on a block
        </button>
      </div>
      {picking && <p class="fenn-ed-note">Click a block of the chapter to comment on it. Press Escape to stop.</p>}
      {!draft && !picking && (
        <p class="fenn-ed-note">Or select words in the chapter, then choose Comment on the selection.</p>
      )}
      {draft && (
        <NewCommentForm
          backend={props.backend}
          chapter={chapter}
          blocks={props.blocks}
          draft={draft}
          setDraft={setDraft}
          act={props.act}
        />
      )}
      <label for={`${id}-filter`}>Show</label>{' '}
      <select id={`${id}-filter`} value={filter} onChange={(e) => setFilter(e.currentTarget.value as ThreadFilter)}>
        {THREAD_FILTERS.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <section aria-labelledby={`${id}-chapter`}>
        <h3 id={`${id}-chapter`}>On {chapter.title}</h3>
        {threads.length === 0 ? (
          <p class="fenn-ed-quiet">No comments on this chapter yet.</p>
        ) : shown.length === 0 ? (
          <p class="fenn-ed-quiet">No comments to show with this filter.</p>
        ) : (
          shown.map(card)
        )}
      </section>
      {shownBook.length > 0 && (
        <section aria-labelledby={`${id}-book`}>
          <h3 id={`${id}-book`}>On the whole book</h3>
          {shownBook.map(card)}
        </section>
      )}
    </div>
  );
}

/** Properties of the new comment form. */
export interface NewCommentFormProps {
  readonly backend: EditorialBackend;
  readonly chapter: ChapterRow;
  readonly blocks: readonly PageBlock[];
  readonly draft: CommentDraft;
  readonly setDraft: (draft: CommentDraft | undefined) => void;
  readonly act: EditorialPartProps['act'];
}

/** The pin of a draft as the choice's value: "" for the chapter, "block:id" or "section:label". */
const pinOf = (anchor: Anchor | undefined): string =>
  anchor?.block !== undefined
    ? `block:${anchor.block}`
    : anchor?.section !== undefined
      ? `section:${anchor.section}`
      : '';

/** "New comment": the quoted words, what it is pinned to and what it says. */
export function NewCommentForm({ backend, chapter, blocks, draft, setDraft, act }: NewCommentFormProps) {
  const busy = useContext(EditorBusyContext);
  const [pin, setPin] = useState(() => pinOf(draft.anchor));
  const [body, setBody] = useState('');
  const id = useId();
  const send = (e: Event) => {
    e.preventDefault();
    if (body.trim() === '' || busy) return;
    const [kind, value] = pin === '' ? ['', ''] : [pin.slice(0, pin.indexOf(':')), pin.slice(pin.indexOf(':') + 1)];
    const quote = draft.anchor?.quote;
    const anchor: Anchor = {
      ...(kind === 'block' ? { block: value } : kind === 'section' ? { section: value } : {}),
      ...(quote !== undefined
        ? {
            quote,
            ...(draft.anchor?.before !== undefined ? { before: draft.anchor.before } : {}),
            ...(draft.anchor?.after !== undefined ? { after: draft.anchor.after } : {}),
          }
        : {}),
    };
    void act(async () => {
      const made = await backend.addComment({
        chapter: chapter.id,
        ...(Object.keys(anchor).length > 0 ? { anchor } : {}),
        body,
      });
      setDraft(undefined);
      return `Added comment ${made.id}.`;
    });
  };
  return (
    <form class="fenn-ed-form fenn-ed-new-comment" aria-labelledby={`${id}-head`} onSubmit={send}>
      <h3 id={`${id}-head`}>New comment</h3>
      {draft.anchor?.quote !== undefined && <blockquote class="fenn-ed-quote">{draft.anchor.quote}</blockquote>}
      <label for={`${id}-pin`}>Pinned to</label>
      <select id={`${id}-pin`} value={pin} onChange={(e) => setPin(e.currentTarget.value)}>
        <option value="">The whole chapter</option>
        {chapter.sections.map((s) => (
          <option key={`s${s.label}`} value={`section:${s.label}`}>
            Section: {s.title || s.label}
          </option>
        ))}
        {blocks.map((b) => (
          <option key={`b${b.id}`} value={`block:${b.id}`}>
            {b.label} ({b.id})
          </option>
        ))}
      </select>
      <label for={`${id}-body`}>Comment</label>
      <textarea id={`${id}-body`} rows={4} required value={body} onInput={(e) => setBody(e.currentTarget.value)} />
      <div class="fenn-ed-buttons">
        <button type="submit" class="fenn-ed-primary" disabled={body.trim() === '' || busy}>
          {busy ? 'Adding…' : 'Add comment'}
        </button>
        <button type="button" onClick={() => setDraft(undefined)}>
          Cancel
        </button>
      </div>
    </form>
  );
}
