// A reference to an equation: a button that shows the formula in a small panel instead of
// sending the reader away from the text.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import { useWords } from '../../i18n/context';
import { MathElement } from './math-element';
import { renderMath } from './math';

let serial = 0;

/** The button and its panel; the panel closes on a press outside it, on Escape and when its link is followed. */
export function FormulaRef({
  tex,
  n,
  href,
  content,
}: {
  tex: string;
  n: string;
  href: string;
  content: ComponentChildren;
}) {
  const words = useWords();
  const [open, setOpen] = useState(false);
  const [panelId] = useState(() => `fenn-formula-ref-${++serial}`);
  const root = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (!open) return;
    const doc = root.current?.ownerDocument;
    if (!doc) return;
    const press = (e: Event) => {
      if (root.current && e.target instanceof Node && !root.current.contains(e.target)) setOpen(false);
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    doc.addEventListener('pointerdown', press, true);
    doc.addEventListener('keydown', key);
    return () => {
      doc.removeEventListener('pointerdown', press, true);
      doc.removeEventListener('keydown', key);
    };
  }, [open]);
  const typeset = renderMath(tex, true).html !== undefined;
  return (
    <span class="fenn-formula-ref" ref={root}>
      <button
        type="button"
        class="fenn-link fenn-ref fenn-formula-ref-button"
        aria-label={words.t('render.formulaShow', { n })}
        aria-expanded={open}
        aria-controls={panelId}
        onClick={() => setOpen(!open)}
      >
        {content}
      </button>
      {open ? (
        <span class="fenn-formula-ref-panel" id={panelId} role="group" aria-label={words.t('render.formula', { n })}>
          <span class="fenn-formula-ref-math">{typeset ? <MathElement tex={tex} display /> : <code>{tex}</code>}</span>
          <a class="fenn-link fenn-formula-ref-go" href={href} onClick={() => setOpen(false)}>
            {words.t('render.formulaGo', { n })}
          </a>
        </span>
      ) : null}
    </span>
  );
}
