// The print edition in a full-window view: a bar with the way back, the title and the export
// and print buttons, and the PDF in a frame below it.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { useAnnouncer } from '../../shell/announcer';
import type { EditionAction, PdfActionResult } from './actions';
import { PDF_TYPE } from './file-name';
import { addPdfStyles } from './pdf-styles';

/** What the view is given. */
export interface PdfViewProps {
  title: string;
  bytes: Uint8Array;
  onBack: () => void;
  /** Performs an action (the print action with the view's frame) and answers what to say. */
  onSend: (action: EditionAction, frame: HTMLIFrameElement | undefined) => Promise<PdfActionResult>;
}

/** The full-window view of a print edition. */
export function PdfView({ title, bytes, onBack, onSend }: PdfViewProps) {
  const words = useWords();
  const heading = useRef<HTMLHeadingElement>(null);
  const frame = useRef<HTMLIFrameElement>(null);
  const shown = useRef(true);
  const [problem, setProblem] = useState('');
  const [said, announce] = useAnnouncer();
  const url = useMemo(() => URL.createObjectURL(new Blob([bytes.slice()], { type: PDF_TYPE })), [bytes]);
  useEffect(() => () => URL.revokeObjectURL(url), [url]);

  useEffect(() => {
    const doc = heading.current!.ownerDocument;
    addPdfStyles(doc);
    doc.title = words.t('pdf.windowTitle', { title });
    heading.current!.focus();
    shown.current = true;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented) onBack();
    };
    doc.defaultView!.addEventListener('keydown', onKey);
    return () => {
      shown.current = false;
      doc.defaultView!.removeEventListener('keydown', onKey);
    };
  }, [title, words, onBack]);

  const send = async (action: EditionAction) => {
    setProblem('');
    announce('');
    const result = await onSend(action, action === 'print' ? (frame.current ?? undefined) : undefined);
    if (!result || !shown.current) return;
    if (!result.ok) setProblem(result.message);
    announce(result.message);
  };

  return (
    <div class="fenn-pdf-view" data-pdf-view="">
      <header class="fenn-pdf-bar">
        <button type="button" class="fenn-pdf-back" onClick={onBack}>
          <span aria-hidden="true">‹ </span>
          {words.t('app.library')}
        </button>
        <div class="fenn-pdf-heading">
          <h1 ref={heading} tabIndex={-1}>
            {title}
          </h1>
          <span class="fenn-pdf-kind">{words.t('pdf.kind')}</span>
        </div>
        <button type="button" data-action="export-pdf" onClick={() => void send('export')}>
          {words.t('library.export')}
        </button>
        <button type="button" data-action="print-pdf" onClick={() => void send('print')}>
          {words.t('library.print')}
        </button>
      </header>
      <main class="fenn-pdf-main">
        <p class="fenn-pdf-said" role="status" aria-live="polite" data-pdf-said={said || undefined}>
          {said}
        </p>
        {problem ? (
          <p class="fenn-pdf-problem" data-pdf-problem="">
            {problem}
          </p>
        ) : (
          <span />
        )}
        <iframe
          ref={frame}
          class="fenn-pdf-frame"
          data-pdf-frame=""
          title={words.t('pdf.frame', { title })}
          src={url}
        />
      </main>
    </div>
  );
}
