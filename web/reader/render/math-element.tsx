// One formula on the page: typeset through the page's cache, recomputed only when its TeX
// or mode changes.
import { useContext, useEffect, useMemo, useState } from 'preact/hooks';
import { pageMath, renderMath } from './math';
import { MathDeferralContext } from './math-deferral';

/** What a formula element shows. */
export interface MathProps {
  readonly tex: string;
  readonly display: boolean;
  /** The equation number, shown as "(label)" beside a display formula. */
  readonly label?: string;
  readonly id?: string;
  /** Inline formulas in prose can be quoted by the review mode. */
  readonly quotable?: boolean;
}

/** Inline formulas shorter than this never wrap. */
const SHORT_TEX = 20;

/** The class of a formula element before any error is marked. */
export function mathClass(tex: string, display: boolean): string {
  if (display) return 'fenn-math fenn-math--display';
  return tex.length < SHORT_TEX ? 'fenn-math fenn-math--short' : 'fenn-math';
}

/** A typeset formula, or its TeX as code with the error as tooltip when KaTeX gave nothing. */
export function MathElement({ tex, display, label, id, quotable }: MathProps) {
  const deferral = useContext(MathDeferralContext);
  const [ready, setReady] = useState(() => !deferral || pageMath.has(tex, display) || deferral.admit());
  useEffect(() => {
    if (!ready && deferral)
      deferral.enqueue(
        () => renderMath(tex, display),
        () => setReady(true),
      );
  }, []);
  const Tag = display ? 'div' : 'span';
  const base = mathClass(tex, display);
  if (!ready) {
    return (
      <Tag class={`${base} fenn-math--pending`} id={id} tabIndex={id ? -1 : undefined} aria-busy="true">
        {tex}
      </Tag>
    );
  }
  return <TypesetMath tex={tex} display={display} label={label} id={id} quotable={quotable} />;
}

function TypesetMath({ tex, display, label, id, quotable }: MathProps) {
  const made = useMemo(() => renderMath(tex, display), [tex, display]);
  const Tag = display ? 'div' : 'span';
  const base = mathClass(tex, display);
  if (made.html === undefined) {
    return (
      <Tag class={`${base} fenn-math--error`} title={made.error} id={id} tabIndex={id ? -1 : undefined}>
        <code>{tex}</code>
      </Tag>
    );
  }
  return (
    <Tag
      class={made.ok ? base : `${base} fenn-math--error`}
      data-tex-error={made.ok ? undefined : made.error}
      data-quotable={quotable ? '' : undefined}
      id={id}
      tabIndex={id ? -1 : undefined}
    >
      <span class="fenn-math-body" dangerouslySetInnerHTML={{ __html: made.html }} />
      {display && label ? <span class="fenn-math-label">({label})</span> : null}
    </Tag>
  );
}
