// One comment thread in the margin: where it is, its words and replies, and the acts its
// reader may take (reply, address; resolve and reopen for the one who raised it).
import { useContext, useId, useState } from 'preact/hooks';
import { BOOK_CHAPTER, type ThreadStatus } from '../editorial/names';
import { EditorBusyContext } from '../editor/backend-context';
import type { PlacedThread } from '../history/editorial-ops';
import type { ChapterRow } from '../history/editorial-state';
import type { EditorState } from '../editor/backend';
import type { AnswerRequest, EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

/** The words for each comment status. */
export const STATUS_LABELS: Readonly<Record<ThreadStatus, string>> = {
  open: 'Open',
  addressed: 'Addressed',
  resolved: 'Resolved',
  reopened: 'Reopened',
};

/** A block on the page a comment can be pinned to. */
export interface PageBlock {
  readonly id: string;
  readonly label: string;
}

/** Where a thread is pinned, in words. */
export function whereText(thread: PlacedThread, chapter: ChapterRow | undefined, blocks: readonly PageBlock[]): string {
  const { anchor } = thread;
  if (anchor?.block !== undefined) {
    const block = blocks.find((b) => b.id === anchor.block);
    return block ? `${block.label} (${block.id})` : `Block ${anchor.block}`;
  }
  if (anchor?.section !== undefined) {
    const section = chapter?.sections.find((s) => s.label.toLowerCase() === anchor.section!.toLowerCase());
    return `Section: ${section?.title || anchor.section}`;
  }
  return thread.chapter === BOOK_CHAPTER ? 'The whole book' : 'The whole chapter';
}

const PLACE_FLAGS: Partial<Record<PlacedThread['place'], string>> = {
  'text-changed': 'Text changed',
  orphaned: 'Its place is gone',
};

/** The form each answer opens: its field, its button and its report. */
const FORMS: Record<'reply' | 'address' | 'reopen', { field: string; send: string; done: string }> = {
  reply: { field: 'Reply', send: 'Send reply', done: 'Replied to comment' },
  address: { field: 'What changed', send: 'Mark addressed', done: 'Addressed comment' },
  reopen: { field: 'Why it is not resolved', send: 'Reopen', done: 'Reopened comment' },
};

/** Properties of a thread card. */
export interface ThreadCardProps {
  readonly backend: EditorialBackend;
  readonly view: EditorState;
  readonly thread: PlacedThread;
  readonly chapter: ChapterRow | undefined;
  readonly blocks: readonly PageBlock[];
  readonly active: boolean;
  readonly showThread: (thread: PlacedThread) => void;
  readonly act: EditorialPartProps['act'];
}

/** One thread of the margin. */
export function ThreadCard({ backend, view, thread, chapter, blocks, active, showThread, act }: ThreadCardProps) {
  const busy = useContext(EditorBusyContext);
  const [form, setForm] = useState<keyof typeof FORMS | undefined>(undefined);
  const [text, setText] = useState('');
  const [commit, setCommit] = useState('');
  const id = useId();
  const where = whereText(thread, chapter, blocks);
  const flag = PLACE_FLAGS[thread.place];
  const mine = view.you?.name === thread.by;
  const openish = thread.status === 'open' || thread.status === 'reopened';
  const send = (e: Event) => {
    e.preventDefault();
    if (!form || text.trim() === '') return;
    const action = form;
    const request: AnswerRequest = {
      action,
      body: text,
      ...(action === 'address' && commit.trim() !== '' ? { commit: commit.trim() } : {}),
    };
    void act(async () => {
      await backend.answer(thread.id, request);
      setForm(undefined);
      setText('');
      setCommit('');
      return `${FORMS[action].done} ${thread.id}.`;
    });
  };
  return (
    <article
      class={active ? 'fenn-ed-thread fenn-ed-thread--active' : 'fenn-ed-thread'}
      data-ed-thread={thread.id}
      data-status={thread.status}
      aria-labelledby={`${id}-head`}
    >
      <button
        type="button"
        id={`${id}-head`}
        class="fenn-ed-thread-head"
        aria-label={`Show where comment ${thread.id} is: ${where}`}
        onClick={() => showThread(thread)}
      >
        <span class={`fenn-ed-thread-status fenn-ed-thread-status--${thread.status}`}>
          {STATUS_LABELS[thread.status]}
        </span>
        <span class="fenn-ed-where">{where}</span>
        {flag && <span class="fenn-ed-flag">{flag}</span>}
      </button>
      {thread.anchor?.quote !== undefined && (
        <blockquote class={thread.place === 'text-changed' ? 'fenn-ed-quote fenn-ed-quote--old' : 'fenn-ed-quote'}>
          {thread.anchor.quote}
        </blockquote>
      )}
      <p class="fenn-ed-body">{thread.body}</p>
      <p class="fenn-ed-byline">
        {thread.by}, {thread.at.replace('T', ' ')} · {thread.id}
      </p>
      {thread.replies.length > 0 && (
        <ol class="fenn-ed-replies">
          {thread.replies.map((r, i) => (
            <li key={i}>
              {r.body !== undefined && <p class="fenn-ed-body">{r.body}</p>}
              <p class="fenn-ed-byline">
                {r.by}, {r.at.replace('T', ' ')}
                {r.status !== undefined && ` · ${STATUS_LABELS[r.status].toLowerCase()}`}
                {r.commit !== undefined && ` in ${r.commit}`}
              </p>
            </li>
          ))}
        </ol>
      )}
      {form ? (
        <form class="fenn-ed-form" onSubmit={send}>
          <label for={`${id}-text`}>{FORMS[form].field}</label>
          <textarea id={`${id}-text`} rows={3} value={text} onInput={(e) => setText(e.currentTarget.value)} />
          {form === 'address' && view.versioning === 'versioned' && (
            <>
              <label for={`${id}-commit`}>Commit that holds the change (default: the latest change to the book)</label>
              <input
                id={`${id}-commit`}
                placeholder="the latest change"
                value={commit}
                onInput={(e) => setCommit(e.currentTarget.value)}
              />
            </>
          )}
          <div class="fenn-ed-buttons">
            <button type="submit" class="fenn-ed-primary" disabled={text.trim() === '' || busy}>
              {busy ? 'Sending…' : FORMS[form].send}
            </button>
            <button type="button" onClick={() => setForm(undefined)}>
              Cancel
            </button>
          </div>
        </form>
      ) : (
        <div class="fenn-ed-buttons fenn-ed-thread-actions">
          <button type="button" onClick={() => setForm('reply')}>
            Reply
          </button>
          {openish && (
            <button type="button" onClick={() => setForm('address')}>
              Address
            </button>
          )}
          {mine && thread.status !== 'resolved' && (
            <button
              type="button"
              onClick={() =>
                void act(async () => {
                  await backend.answer(thread.id, { action: 'resolve' });
                  return `Resolved comment ${thread.id}.`;
                })
              }
            >
              Resolve
            </button>
          )}
          {mine && (thread.status === 'addressed' || thread.status === 'resolved') && (
            <button type="button" onClick={() => setForm('reopen')}>
              Reopen
            </button>
          )}
        </div>
      )}
    </article>
  );
}
