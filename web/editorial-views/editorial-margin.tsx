// The margin of the editor window: the open chapter's comments and its history in two tabs,
// docked beside the page in a wide window and opened over it otherwise; it also picks a block or
// the selected words to comment on, shows a thread's place on the page and opens the compare dialog.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import './editorial-views.css';
import { BOOK_CHAPTER } from '../editorial/names';
import { anchorResolver, chapterBlocks, selectionAnchor } from '../editorial/anchors';
import type { PlacedThread } from '../history/editorial-ops';
import { CommentMarks, EDITOR_QUOTES, pageArticle } from './comment-marks';
import { type CommentDraft, CommentsPanel } from './comments-panel';
import { CompareDialog } from './compare-dialog';
import { editorialBackend } from './editorial-backend';
import { type CompareRequest, HistoryPanel } from './history-panel';
import { MARGIN_ID } from '../editor/editor-layout';
import type { EditorialPartProps } from './part-props';
import type { PageBlock } from './thread-card';

const BLOCK = 'section.fenn-block[data-block][id]';

/** The margin, drawn in the editor root's margin place. */
export function EditorialMargin(props: EditorialPartProps) {
  const backend = editorialBackend(props.backend);
  const view = props.state;
  const [tab, setTab] = useState<'comments' | 'history'>('comments');
  const [draft, setDraft] = useState<CommentDraft | undefined>(undefined);
  const [picking, setPicking] = useState(false);
  const [active, setActive] = useState<string | undefined>(undefined);
  const [blocks, setBlocks] = useState<PageBlock[]>([]);
  const [selection, setSelection] = useState<{ anchor: CommentDraft['anchor']; left: number; top: number }>();
  const [comparing, setComparing] = useState<CompareRequest | undefined>(undefined);
  const panel = useRef<HTMLElement>(null);
  const mode = props.panel.mode;
  const chapterId = props.chapter?.id;
  const row = view?.chapters.find((c) => c.id === chapterId);
  const threads = useMemo(() => view?.threads.filter((t) => t.chapter === chapterId) ?? [], [view, chapterId]);
  const bookThreads = useMemo(() => view?.threads.filter((t) => t.chapter === BOOK_CHAPTER) ?? [], [view]);

  const open = (next: 'comments' | 'history') => {
    setTab(next);
    if (mode === 'closed') props.panel.open();
  };
  const close = () => props.panel.close();

  // A panel opened over the page takes the focus.
  useEffect(() => {
    if (mode === 'open') panel.current?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]')?.focus();
  }, [mode]);

  // The page's blocks, for the comment form's choice and the threads' places.
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      const article = pageArticle();
      setBlocks(article ? chapterBlocks(article).map(({ id, label }) => ({ id, label })) : []);
    });
    return () => cancelAnimationFrame(frame);
  }, [chapterId, props.state]);

  // Picking a block: a click on one starts a comment pinned to it; Escape stops.
  useEffect(() => {
    if (!picking) return;
    document.documentElement.dataset.editorPick = 'on';
    if (mode === 'open') close();
    const click = (e: MouseEvent) => {
      const block = (e.target as Element | null)?.closest?.(BLOCK);
      if (!block || !pageArticle()?.contains(block)) return;
      e.preventDefault();
      e.stopPropagation();
      const kind = block.getAttribute('data-block') ?? '';
      setPicking(false);
      setDraft({ anchor: { block: block.id.slice(kind.length + 1) } });
      open('comments');
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setPicking(false);
    };
    document.addEventListener('click', click, true);
    document.addEventListener('keydown', key);
    return () => {
      delete document.documentElement.dataset.editorPick;
      document.removeEventListener('click', click, true);
      document.removeEventListener('keydown', key);
    };
  }, [picking]);

  // Selected words of the chapter offer "Comment on the selection" just below them.
  useEffect(() => {
    const check = () => {
      const article = pageArticle();
      const found = article ? selectionAnchor(EDITOR_QUOTES, article, row?.sections.map((s) => s.label) ?? []) : null;
      if (!found) {
        setSelection(undefined);
        return;
      }
      setSelection({
        anchor: found.anchor,
        left: Math.max(8, found.rect.right - 150),
        top: found.rect.bottom + 6 + window.scrollY,
      });
    };
    document.addEventListener('selectionchange', check);
    return () => document.removeEventListener('selectionchange', check);
  }, [row]);

  // Escape closes a margin opened over the page.
  useEffect(() => {
    if (mode !== 'open') return;
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !document.querySelector('dialog[open]')) close();
    };
    document.addEventListener('keydown', key);
    return () => document.removeEventListener('keydown', key);
  }, [mode]);

  const showThread = (thread: PlacedThread) => {
    setActive(thread.id);
    const article = pageArticle();
    if (!article) return;
    const place = thread.anchor ? anchorResolver(EDITOR_QUOTES, article)(thread.anchor) : null;
    const element = place?.element ?? place?.range?.startContainer.parentElement ?? article.querySelector('h1');
    element?.scrollIntoView?.({ block: 'center' });
  };

  const tabs = [
    ['comments', 'Comments'],
    ['history', 'History'],
  ] as const;

  return (
    <>
      <aside
        id={MARGIN_ID}
        ref={panel}
        class="fenn-ed-panel fenn-ed-margin fenn-ed-ui"
        data-mode={mode}
        aria-label="Comments and history"
        hidden={mode === 'closed'}
      >
        <div class="fenn-ed-tabs" role="tablist" aria-label="Comments and history">
          {tabs.map(([value, label]) => (
            <button
              key={value}
              type="button"
              role="tab"
              id={`fenn-ed-tab-${value}`}
              aria-selected={tab === value}
              aria-controls={`fenn-ed-tabpanel-${value}`}
              tabIndex={tab === value ? 0 : -1}
              onClick={() => setTab(value)}
              onKeyDown={(e) => {
                if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
                  const next = tab === 'comments' ? 'history' : 'comments';
                  setTab(next);
                  document.getElementById(`fenn-ed-tab-${next}`)?.focus();
                }
              }}
            >
              {label}
            </button>
          ))}
          {mode === 'open' && (
            <button type="button" class="fenn-ed-close" aria-label="Close comments and history" onClick={close}>
              ×
            </button>
          )}
        </div>
        <div role="tabpanel" id={`fenn-ed-tabpanel-${tab}`} aria-labelledby={`fenn-ed-tab-${tab}`}>
          {tab === 'comments' ? (
            <CommentsPanel
              backend={backend}
              view={view}
              chapter={row}
              threads={threads}
              bookThreads={bookThreads}
              blocks={blocks}
              draft={draft}
              setDraft={setDraft}
              picking={picking}
              setPicking={setPicking}
              active={active}
              showThread={showThread}
              act={props.act}
            />
          ) : (
            <HistoryPanel
              backend={backend}
              view={view}
              chapter={row}
              versions={props.versions}
              act={props.act}
              openCompare={setComparing}
            />
          )}
        </div>
      </aside>
      {selection && !draft && (
        <button
          type="button"
          class="fenn-ed-selection fenn-ed-ui fenn-ed-primary"
          style={{ left: `${selection.left}px`, top: `${selection.top}px` }}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => {
            setDraft({ ...(selection.anchor ? { anchor: selection.anchor } : {}) });
            setSelection(undefined);
            document.getSelection()?.removeAllRanges();
            open('comments');
          }}
        >
          Comment on the selection
        </button>
      )}
      <CommentMarks
        threads={threads}
        active={active}
        open={(id) => {
          setActive(id);
          open('comments');
        }}
      />
      {comparing && <CompareDialog backend={backend} request={comparing} onClose={() => setComparing(undefined)} />}
    </>
  );
}
