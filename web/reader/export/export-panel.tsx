// The export panel under a figure or a turtle drawing: a title that names the files, buttons that
// save the picture as SVG or PNG (and a drawing's project page), and a status line that says
// what happened. Files go through the program's save dialog, or download in a plain browser.
import { useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import { useProgress } from '../../shell/progress-context';
import { pageSaveFile, type PageSaveFile } from '../../shell/save-file';
import { addStyleSheet } from '../../styles/sheets';
import { exportFileName, svgToPng } from '../figures/svg-export';
import { drawingPage, drawingSvg } from './drawing-files';
import { figureSvg } from './figure-svg';

/** What the panel can save. */
export type ExportKind = 'svg' | 'png' | 'page';

/** What an export panel is made of. */
export interface ExportPanelProps {
  readonly domId: string;
  /** The disclosure's text. */
  readonly summary: string;
  readonly defaultTitle: string;
  readonly kinds: readonly ExportKind[];
  /** The picture as SVG text for a title, or nothing when there is no picture yet. */
  readonly svg: (title: string) => string | undefined;
  /** The project page as HTML text for a title. */
  readonly page?: (title: string) => string;
  /** The file name's stem when the title gives none. */
  readonly fallbackName: string;
  /** Where files go; the program's save dialog (or a download) when not given. */
  readonly save?: PageSaveFile;
}

const CSS = `/* The export panel under a figure or a drawing. */
.fenn-export { margin: .75rem 0; font-family: var(--fenn-font-ui); }
.fenn-export > summary { cursor: pointer; color: var(--fenn-accent); font-weight: 560; width: max-content; max-width: 100%;
  min-height: 44px; display: flex; align-items: center; gap: .4rem; }
.fenn-export > summary::-webkit-details-marker { display: none; }
.fenn-export > summary::before { content: '▸'; display: inline-block; width: 1em; transition: transform var(--fenn-duration) var(--fenn-ease); }
.fenn-export[open] > summary::before { transform: rotate(90deg); }
@media (prefers-reduced-motion: reduce) { .fenn-export > summary::before { transition: none; } }
.fenn-export > summary:focus-visible { outline: 2px solid var(--fenn-focus, var(--fenn-accent)); outline-offset: 2px; border-radius: 4px; }
.fenn-export-body { display: grid; gap: .5rem; padding: .25rem 0 .25rem 1rem; border-left: 2px solid var(--fenn-rule); }
.fenn-export-body label { font-weight: 560; font-size: .9rem; }
.fenn-export-title { min-height: 44px; box-sizing: border-box; max-width: 28rem; width: 100%; padding: 0 .6rem;
  border: 1.5px solid var(--fenn-field-border); border-radius: 8px; background: var(--fenn-surface-raised);
  color: var(--fenn-ink); font: 1rem var(--fenn-font-ui); }
.fenn-export-note { margin: 0; font-size: .85rem; color: var(--fenn-ink-muted); }
.fenn-export-actions { display: flex; flex-wrap: wrap; gap: .5rem; }
.fenn-export-status { margin: 0; font-size: .9rem; color: var(--fenn-ink-muted); }
.fenn-export-status[data-tone="error"] { color: var(--fenn-fail); }
@media print { .fenn-export { display: none !important; } }
`;

/** The bytes and type of one picture or page, made from the panel's title. */
async function fileFor(
  kind: ExportKind,
  title: string,
  props: ExportPanelProps,
  doc: Document,
  words: Words,
): Promise<{ name: string; type: string; bytes: Uint8Array } | undefined> {
  const utf8 = (text: string) => new TextEncoder().encode(text);
  if (kind === 'page') {
    const html = props.page?.(title) ?? '';
    return { name: exportFileName(title, 'html', 'my-project'), type: 'text/html;charset=utf-8', bytes: utf8(html) };
  }
  const svg = props.svg(title);
  if (svg === undefined) return undefined;
  const name = exportFileName(title, kind, props.fallbackName);
  if (kind === 'svg') return { name, type: 'image/svg+xml;charset=utf-8', bytes: utf8(svg) };
  const png = await svgToPng(svg, doc, words);
  return { name, type: 'image/png', bytes: new Uint8Array(await png.arrayBuffer()) };
}

const ACTION_KEYS: Readonly<Record<ExportKind, string>> = { svg: 'export.svg', png: 'export.png', page: 'export.page' };

/** The export panel: a disclosure with the title field, its note, one button per kind and the status. */
export function ExportPanel(props: ExportPanelProps) {
  const words = useWords();
  const progress = useProgress();
  const root = useRef<HTMLDetailsElement>(null);
  const [title, setTitle] = useState(props.defaultTitle);
  const [status, setStatus] = useState<{ text: string; error: boolean }>({ text: '', error: false });
  const repeat = useRef(false);
  const busy = useRef(false);
  useMemo(() => addStyleSheet(document, 'fenn-export-styles', CSS), []);

  const show = (text: string, error = false) =>
    setStatus((old) => {
      // The same words again would not be read out; a trailing blank on every other showing makes them new.
      if (text !== '' && text === old.text.trimEnd()) {
        repeat.current = !repeat.current;
        return { text: repeat.current ? `${text} ` : text, error };
      }
      repeat.current = false;
      return { text, error };
    });

  const press = async (kind: ExportKind, button: HTMLElement) => {
    if (busy.current) return;
    busy.current = true;
    const doc = root.current?.ownerDocument ?? document;
    const save = props.save ?? pageSaveFile(progress?.host, doc, words);
    try {
      const file = await fileFor(kind, title.trim(), props, doc, words);
      if (!file) {
        show(words.t('export.nothing'), true);
        return;
      }
      const answer = await save(file.name, file.type, file.bytes, button);
      if (answer === 'cancelled') show('');
      else show(words.t(kind === 'page' ? 'export.savedPage' : 'export.saved', { name: file.name }));
    } catch (e) {
      show(words.t('export.failed', { why: e instanceof Error ? e.message : String(e) }), true);
    } finally {
      busy.current = false;
    }
  };

  const titleId = `${props.domId}-export-title`;
  const noteId = `${props.domId}-export-note`;
  const withPage = props.kinds.includes('page');
  return (
    <details class="fenn-export" data-export="" ref={root}>
      <summary>{props.summary}</summary>
      <div class="fenn-export-body">
        <label for={titleId}>{words.t('export.title')}</label>
        <input
          id={titleId}
          class="fenn-export-title"
          type="text"
          value={title}
          spellcheck={false}
          autocomplete="off"
          aria-describedby={noteId}
          onInput={(e) => setTitle((e.currentTarget as HTMLInputElement).value)}
        />
        <p class="fenn-export-note" id={noteId}>
          {words.t(withPage ? 'export.notePage' : 'export.note')}
        </p>
        <div class="fenn-export-actions">
          {props.kinds.map((kind) => (
            <button
              key={kind}
              type="button"
              class="fenn-btn"
              data-export-action={kind}
              onClick={(e) => void press(kind, e.currentTarget as HTMLElement)}
            >
              {words.t(ACTION_KEYS[kind])}
            </button>
          ))}
        </div>
        <p
          class="fenn-export-status"
          role="status"
          aria-live="polite"
          aria-atomic="true"
          {...(status.error ? { 'data-tone': 'error' } : {})}
        >
          {status.text}
        </p>
      </div>
    </details>
  );
}

/** The export panel of an explore's figure: its largest picture, with its labels, as SVG or PNG. */
export function FigureExport(props: {
  readonly domId: string;
  readonly defaultTitle: string;
  readonly save?: PageSaveFile;
}) {
  const words = useWords();
  const svg = (title: string) => {
    const block = document.getElementById(props.domId);
    return block ? figureSvg(block, title) : undefined;
  };
  return (
    <ExportPanel
      domId={props.domId}
      summary={words.t('export.figureSummary')}
      defaultTitle={props.defaultTitle}
      kinds={['svg', 'png']}
      svg={svg}
      fallbackName="figure"
      {...(props.save ? { save: props.save } : {})}
    />
  );
}

/** What a drawing's export is given. */
export interface DrawingExportProps {
  readonly trace: unknown;
  readonly domId: string;
  /** The code that drew it; with it the panel offers the project page. */
  readonly source?: string;
  readonly languageName?: string;
  readonly defaultTitle?: string;
  readonly save?: PageSaveFile;
}

/** The export panel of a turtle drawing: the picture as SVG or PNG, and the project page when the code is known. */
export function DrawingExport(props: DrawingExportProps) {
  const words = useWords();
  const source = props.source;
  return (
    <ExportPanel
      domId={props.domId}
      summary={words.t('export.drawingSummary')}
      defaultTitle={props.defaultTitle ?? words.t('export.myDrawing')}
      kinds={source !== undefined ? ['svg', 'png', 'page'] : ['svg', 'png']}
      svg={(title) => drawingSvg(props.trace, title, words)}
      {...(source !== undefined
        ? { page: (title: string) => drawingPage(props.trace, title, source, props.languageName, words) }
        : {})}
      fallbackName="drawing"
      {...(props.save ? { save: props.save } : {})}
    />
  );
}
