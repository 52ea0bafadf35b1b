// The help viewer: a bar, the topic list with its search box and status line, and the document
// with only the sections and parts the search shows.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Words } from '../../i18n/words';
import type { Block, HelpDocument, Inline } from './parse';
import { searchHelp } from './search';

/** What the viewer is given. */
export interface HelpViewerProps {
  doc: HelpDocument;
  words: Words;
  /** In the desktop's own help window (no way back to a library there). */
  inWindow: boolean;
}

function Pieces({ pieces }: { pieces: readonly Inline[] }) {
  return (
    <>
      {pieces.map((p, i) =>
        p.kind === 'key' ? (
          <kbd key={i}>{p.text}</kbd>
        ) : p.kind === 'strong' ? (
          <strong key={i}>{p.text}</strong>
        ) : (
          p.text
        ),
      )}
    </>
  );
}

function Blocks({ blocks }: { blocks: readonly Block[] }) {
  return (
    <>
      {blocks.map((b, i) =>
        b.kind === 'paragraph' ? (
          <p key={i}>
            <Pieces pieces={b.pieces} />
          </p>
        ) : (
          <ul key={i}>
            {b.items.map((item, j) => (
              <li key={j}>
                <Pieces pieces={item} />
              </li>
            ))}
          </ul>
        ),
      )}
    </>
  );
}

/** The whole help page. */
export function HelpViewer({ doc, words, inWindow }: HelpViewerProps) {
  const [query, setQuery] = useState('');
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), []);
  const shown = useMemo(() => searchHelp(doc, query), [doc, query]);
  const trimmed = query.trim();
  const searching = trimmed !== '';
  const none = searching && shown.size === 0;
  const status = !searching
    ? ''
    : none
      ? words.t('help.noMatch', { query: trimmed })
      : words.t('help.showing', { n: shown.size, total: doc.sections.length });
  const english = words.language !== 'en';

  return (
    <div class="fenn-help" data-help="" data-help-shown={shown.size}>
      <header class="fenn-help-bar">
        {inWindow ? (
          <span class="fenn-help-product">Fennwold</span>
        ) : (
          <a class="fenn-help-back" href="?library">
            <span aria-hidden="true">← </span>
            {words.t('help.back')}
          </a>
        )}
      </header>
      <div class="fenn-help-body">
        <nav class="fenn-help-topics" aria-label={words.t('help.topics')}>
          <form class="fenn-help-search" role="search" onSubmit={(e) => e.preventDefault()}>
            <label for="fenn-help-find">{words.t('help.find')}</label>
            <input
              id="fenn-help-find"
              type="search"
              autocomplete="off"
              spellcheck={false}
              value={query}
              onInput={(e) => setQuery((e.currentTarget as HTMLInputElement).value)}
            />
          </form>
          <p class="fenn-help-status" role="status" aria-live="polite">
            {status}
          </p>
          <ul class="fenn-help-list">
            {doc.sections.map((s) => (
              <li key={s.id} hidden={!shown.has(s.id)}>
                <a href={`#${s.id}`}>{s.title}</a>
              </li>
            ))}
          </ul>
        </nav>
        <main class="fenn-help-text">
          <h1 ref={heading} tabIndex={-1} lang={english ? 'en' : undefined}>
            {doc.title}
          </h1>
          {english && <p class="fenn-help-note">{words.t('help.englishOnly')}</p>}
          <div lang={english ? 'en' : undefined}>
            <div class="fenn-help-intro" hidden={searching}>
              <Blocks blocks={doc.intro} />
            </div>
            {none && <p class="fenn-help-hint">{words.t('help.noMatchHint', { query: trimmed })}</p>}
            {doc.sections.map((s) => {
              const parts = shown.get(s.id);
              return (
                <section key={s.id} id={s.id} class="fenn-help-section" data-help-section={s.id} hidden={!parts}>
                  <h2>{s.title}</h2>
                  <Blocks blocks={s.blocks} />
                  {s.parts.map((p) => (
                    <section key={p.id} id={p.id} class="fenn-help-part" hidden={!parts?.includes(p.id)}>
                      <h3>{p.title}</h3>
                      <Blocks blocks={p.blocks} />
                    </section>
                  ))}
                </section>
              );
            })}
          </div>
        </main>
      </div>
    </div>
  );
}
