// The editor root: the author's parts around the reader's page. It keeps the editor state,
// follows the folder (a change outside an open layer reloads the page), runs actions one at a
// time, shows notices, and opens the chapter edit layer over the page.
import { h, render } from 'preact';
import './editor.css';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Diagnostic } from '../history/diagnostic';
import { buildOutlines } from '../reader/pages/outlines';
import { previewOutlines, shownOutline, useHash } from './preview-outlines';
import { chapterRoute } from '../reader/routes';
import type { PreviewBook } from '../source/preview-read';
import type { EditorBackend, EditorState } from './backend';
import { EditorBackendContext, EditorBusyContext } from './backend-context';
import { ChapterEditLayer } from './chapter-edit-layer';
import { ChapterList } from './chapter-list';
import { chapterIdOf } from './editor-model';
import {
  closePanel,
  type EditorLayout,
  layoutAt,
  MARGIN_ID,
  openPanel,
  type PanelMode,
  type PanelName,
  panelMode,
  resizeLayout,
  togglePanel,
} from './editor-layout';
import { EditorRequestError } from './errors';
import { ROOT_PARTS, type RootPartProps, type RootParts } from './root-parts';
import { writingGuard } from './writing-guard';

/** Properties of the editor root. */
export interface EditorRootProps {
  readonly book: PreviewBook | undefined;
  readonly backend: EditorBackend;
  readonly diagnostics?: readonly Diagnostic[];
  readonly parts?: RootParts;
}

/** One notice of the root. */
interface Notice {
  readonly id: number;
  readonly kind: 'done' | 'refused' | 'info';
  readonly text: string;
}

const messageOf = (e: unknown) =>
  e instanceof EditorRequestError ? `${e.message}. ${e.fix}.` : e instanceof Error ? e.message : String(e);

/** The panel layout, following the window's width, written to the document element while mounted. */
function useEditorLayout(withMargin: boolean): [EditorLayout, (change: (l: EditorLayout) => EditorLayout) => void] {
  const [layout, setLayout] = useState(() => layoutAt(window.innerWidth));
  useEffect(() => {
    const on = () => setLayout((l) => resizeLayout(l, window.innerWidth));
    window.addEventListener('resize', on);
    return () => window.removeEventListener('resize', on);
  }, []);
  useEffect(() => {
    const dataset = document.documentElement.dataset;
    dataset.editorOutline = panelMode(layout, 'outline');
    if (withMargin) dataset.editorMargin = panelMode(layout, 'margin');
    return () => {
      delete dataset.editorOutline;
      delete dataset.editorMargin;
    };
  }, [layout, withMargin]);
  return [layout, setLayout];
}

/**
 * The elements a layer makes inert while it is open: the page, the author tools and the panels. The
 * layer covers them, so they are not painted either (`data-editor-layer` on the document element):
 * a keystroke in the layer would otherwise paint the reader's page beneath it again.
 */
const INERT_WHILE_LAYER = ['#app', '#fenn-author-tools', '.fenn-ed-panel', '.fenn-ed-dock'];

/** The editor root. */
export function EditorRoot({ book, backend, parts = ROOT_PARTS }: EditorRootProps) {
  const [state, setState] = useState<EditorState | undefined>(undefined);
  const [stateError, setStateError] = useState<string | undefined>(undefined);
  const [layer, setLayer] = useState<{ chapterId: string } | undefined>(undefined);
  const [layout, changeLayout] = useEditorLayout(parts.margin !== undefined);
  const outlineMode = panelMode(layout, 'outline');
  const outlineOpen = outlineMode !== 'closed';
  const marginMode = panelMode(layout, 'margin');
  const toggle = useRef<HTMLButtonElement>(null);
  const marginToggle = useRef<HTMLButtonElement>(null);
  const outlinePanel = useRef<HTMLElement>(null);
  /** Closes a panel open over the page, giving its toggle the focus when the focus was inside it. */
  const closeOver = (panel?: PanelName) => {
    const focused = document.activeElement;
    if ((panel ?? 'outline') === 'outline' && outlinePanel.current?.contains(focused)) toggle.current?.focus();
    if ((panel ?? 'margin') === 'margin' && document.getElementById(MARGIN_ID)?.contains(focused)) {
      marginToggle.current?.focus();
    }
    changeLayout((l) => closePanel(l, panel));
  };
  const [notices, setNotices] = useState<Notice[]>([]);
  const [busy, setBusy] = useState(false);
  const [versions, setVersions] = useState(0);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const pendingActions = useRef(0);
  const noticeId = useRef(0);
  const returnFocus = useRef<Element | null>(null);
  const layerOpen = useRef(false);
  layerOpen.current = layer !== undefined;
  const root = useRef<HTMLDivElement>(null);
  const hash = useHash();

  const outlines = useMemo(() => previewOutlines(book), [book]);
  const shown = shownOutline(outlines, hash);
  const shownId = shown ? chapterIdOf(shown.chapter.file) : undefined;
  const chapter = state?.chapters.find((c) => c.id === shownId);

  const loadState = () =>
    backend.state().then(
      (next) => {
        setState(next);
        setStateError(undefined);
      },
      (e) => setStateError(messageOf(e)),
    );

  const notify = (kind: Notice['kind'], text: string) => {
    const id = ++noticeId.current;
    setNotices((list) => [...list.slice(-3), { id, kind, text }]);
    setTimeout(() => setNotices((list) => list.filter((n) => n.id !== id)), kind === 'refused' ? 12000 : 6000);
  };

  useEffect(() => {
    void loadState();
    const guard = writingGuard(document, root.current ?? document.body, backend);
    const stop = backend.onChange((notice) => {
      if (notice.kind === 'editorial') {
        void loadState();
        return;
      }
      if (layerOpen.current) return;
      if (guard.writing()) {
        notify(
          'info',
          "The book's files changed on disk. The page shows them once you send or clear what you are writing.",
        );
      }
      guard.afterWriting(() => backend.reloadBook());
    });
    return () => {
      stop();
      guard.stop();
    };
  }, [backend]);

  useEffect(() => {
    if (state) root.current?.setAttribute('data-editor-ready', '');
  }, [state]);

  // While a layer is open, everything under it is inert.
  useEffect(() => {
    if (!layer) return;
    const elements = INERT_WHILE_LAYER.flatMap((s) => [...document.querySelectorAll<HTMLElement>(s)]);
    for (const el of elements) el.inert = true;
    document.documentElement.setAttribute('data-editor-layer', 'open');
    return () => {
      document.documentElement.removeAttribute('data-editor-layer');
      for (const el of elements) el.inert = false;
    };
  }, [layer]);

  const act: RootPartProps['act'] = (work, onFailure) => {
    pendingActions.current += 1;
    setBusy(true);
    const run = queue.current.then(async () => {
      try {
        const message = await work();
        if (message) notify('done', message);
        await loadState();
        setVersions((v) => v + 1);
      } catch (e) {
        notify('refused', messageOf(e));
        onFailure?.(e);
      } finally {
        pendingActions.current -= 1;
        if (pendingActions.current === 0) setBusy(false);
      }
    });
    queue.current = run;
    return run;
  };

  // The outline open over the page takes the focus; a press outside it (and its toggle) closes it.
  useEffect(() => {
    if (outlineMode !== 'open') return;
    outlinePanel.current?.querySelector<HTMLElement>('a, button')?.focus();
    const press = (e: PointerEvent) => {
      const target = e.target as Node;
      if (outlinePanel.current?.contains(target) || toggle.current?.contains(target)) return;
      if ((target as Element).closest?.('[role=dialog], .fenn-ed-layer')) return;
      changeLayout((l) => closePanel(l, 'outline'));
    };
    document.addEventListener('pointerdown', press, true);
    return () => document.removeEventListener('pointerdown', press, true);
  }, [outlineMode]);

  // Following a chapter from the outline over the page shows it: the outline steps aside.
  useEffect(() => {
    changeLayout((l) => (l.over === 'outline' ? closePanel(l, 'outline') : l));
  }, [hash]);

  const editText = (chapterId: string) => {
    returnFocus.current = document.activeElement;
    changeLayout((l) => closePanel(l));
    setLayer({ chapterId });
  };

  const closeLayer = (bookChanged: boolean) => {
    setLayer(undefined);
    if (bookChanged) {
      backend.reloadBook();
      return;
    }
    const back = returnFocus.current;
    if (back instanceof HTMLElement) back.focus();
  };

  const routeOf = (chapterId: string) => {
    const outline = outlines.find((o) => chapterIdOf(o.chapter.file) === chapterId);
    return chapterRoute(outline?.slug ?? chapterId);
  };

  const panelOf = (name: PanelName, mode: PanelMode): RootPartProps['panel'] => ({
    mode,
    open: () => changeLayout((l) => openPanel(l, name)),
    close: () => closeOver(name),
  });
  const partProps: Omit<RootPartProps, 'panel'> = {
    backend,
    state,
    stateError,
    chapter,
    versions,
    act,
    routeOf,
    editText,
    notify,
  };
  const Outline = parts.outline ?? ChapterList;
  const Margin = parts.margin;
  const layerChapter = layer ? state?.chapters.find((c) => c.id === layer.chapterId) : undefined;

  return (
    <EditorBackendContext.Provider value={backend}>
      <EditorBusyContext.Provider value={busy}>
        <div
          class="fenn-ed fenn-ed-ui"
          ref={root}
          data-editor-busy={busy ? '' : undefined}
          aria-busy={busy ? 'true' : undefined}
        >
          <div class="fenn-ed-dock" role="toolbar" aria-label="Editor">
            {outlineMode !== 'docked' && (
              <button
                type="button"
                class="fenn-ed-toggle"
                ref={toggle}
                aria-expanded={outlineOpen}
                aria-controls="fenn-ed-outline"
                onClick={() => changeLayout((l) => togglePanel(l, 'outline'))}
              >
                Outline
              </button>
            )}
            {Margin && marginMode !== 'docked' && (
              <button
                type="button"
                class="fenn-ed-margin-toggle"
                ref={marginToggle}
                aria-expanded={marginMode === 'open'}
                aria-controls={MARGIN_ID}
                onClick={() =>
                  marginMode === 'open' ? closeOver('margin') : changeLayout((l) => openPanel(l, 'margin'))
                }
              >
                Comments and history
              </button>
            )}
            {chapter?.file && (
              <button type="button" class="fenn-ed-primary" onClick={() => editText(chapter.id)}>
                Edit text
              </button>
            )}
          </div>
          <aside
            id="fenn-ed-outline"
            ref={outlinePanel}
            class={`fenn-ed-panel fenn-ed-outline fenn-ed-panel--${outlineMode}`}
            aria-label="Outline"
            hidden={!outlineOpen}
            onKeyDown={(e) => {
              if (e.key === 'Escape' && outlineMode === 'open') closeOver('outline');
            }}
          >
            <header class="fenn-ed-panel-head">
              <h2>{state?.title || 'Outline'}</h2>
              {outlineMode === 'open' && (
                <button type="button" onClick={() => closeOver('outline')}>
                  Close
                </button>
              )}
            </header>
            <Outline {...partProps} panel={panelOf('outline', outlineMode)} />
          </aside>
          {Margin && <Margin {...partProps} panel={panelOf('margin', marginMode)} />}
          {parts.dialogs.map((Dialog, i) => (
            <Dialog key={i} {...partProps} />
          ))}
          <div class="fenn-ed-toasts" role="status" aria-live="polite">
            {notices.map((n) => (
              <p key={n.id} class={`fenn-ed-notice fenn-ed-notice--${n.kind}`}>
                {n.text}
              </p>
            ))}
          </div>
        </div>
        {layer && (
          <ChapterEditLayer
            backend={backend}
            book={book}
            chapter={layerChapter ?? { id: layer.chapterId, title: layer.chapterId }}
            onClose={closeLayer}
          />
        )}
      </EditorBusyContext.Provider>
    </EditorBackendContext.Provider>
  );
}

/** What `mountEditorRoot` is given. */
export interface MountEditorRoot {
  readonly book: PreviewBook | undefined;
  readonly backend: EditorBackend;
  readonly diagnostics?: readonly Diagnostic[];
}

/** Mounts the root into a new element with the id "fenn-editor" at the end of the body. */
export function mountEditorRoot({ book, backend, diagnostics }: MountEditorRoot): HTMLElement {
  const element = document.createElement('div');
  element.id = 'fenn-editor';
  document.body.appendChild(element);
  document.documentElement.setAttribute('data-editor', 'on');
  render(h(EditorRoot, { book, backend, ...(diagnostics ? { diagnostics } : {}) }), element);
  return element;
}
