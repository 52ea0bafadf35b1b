// The frame of a content block (exercise, explore, quick check, checkpoint) with its label.
import type { ComponentChildren } from 'preact';
import type { Words } from '../../i18n/words';

const FOCUSABLE = new Set(['explore', 'exercise', 'check', 'gate']);

/** A labelled section; the kinds the page moves the focus to are focusable by script. */
export function BlockFrame(props: {
  kind: string;
  id?: string;
  label: string;
  tag?: string;
  name?: string;
  children?: ComponentChildren;
}) {
  const { kind, id, label, tag, name } = props;
  const labelId = id ? `${id}-label` : undefined;
  const ariaLabel = id ? undefined : `${label}${tag ? `, ${tag}` : ''}${name ? `: ${name}` : ''}`;
  return (
    <section
      class={`fenn-block fenn-block--${kind}`}
      id={id}
      data-block={kind}
      tabIndex={id && FOCUSABLE.has(kind) ? -1 : undefined}
      aria-labelledby={labelId}
      aria-label={ariaLabel}
    >
      <p class="fenn-block-label" id={labelId}>
        {label}
        {tag ? (
          <>
            <span aria-hidden="true"> · </span>
            <span class="fenn-visually-hidden">, </span>
            <span class="fenn-block-label-tag">{tag}</span>
          </>
        ) : null}
        {name ? <span class="fenn-visually-hidden">: {name}</span> : null}
      </p>
      {props.children}
    </section>
  );
}

/** The label of an explore: "Figure {number}" tagged "Explore", or "Explore" alone. */
export function exploreLabel(number: string | number | undefined, words: Words): { label: string; tag?: string } {
  if (number === undefined || number === '') return { label: words.t('explore.tag') };
  return { label: words.t('figure.label', { number: String(number) }), tag: words.t('explore.tag') };
}
