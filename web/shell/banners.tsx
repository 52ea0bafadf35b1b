// The banners and notes the reader and library screens show about a book and
// about the learner's progress store, and the opening, refusal and drop views.
import { useState } from 'preact/hooks';
import type { Words } from '../i18n/words';
import type { StoreNotice } from '../records/opener';
import type { Refusal } from '../reader/package/open';
import type { Verification } from '../reader/package/verify';
import type { MissingCapability } from '../reader/package/book';
import type { WhatsNew } from './seen-versions';

/** The most verification problems listed by name. */
export const PROBLEMS_SHOWN = 20;

const MARK = '\u0000';

/** A text with a code part: the text around the key id, with the key set as code between the halves. */
function withCode(words: Words, key: string, params: Record<string, string>, code: string, codeClass?: string) {
  const [before, after = ''] = words.t(key, { ...params, key: MARK }).split(MARK);
  return (
    <>
      {before}
      <code class={codeClass}>{code}</code>
      {after}
    </>
  );
}

const BANNERS = {
  unsigned: { title: 'package.unsignedTitle', body: 'package.unsignedBody' },
  modified: { title: 'package.modifiedTitle', body: 'package.modifiedBody' },
  'bad-signature': { title: 'package.badSignatureTitle', body: 'package.badSignatureBody' },
} as const;

/** What a package's verification says on the reader screen: nothing for a trusted signature. */
export function PackageBanner({ verification, words }: { verification: Verification; words: Words }) {
  const { status } = verification;
  if (status === 'signed') {
    if (verification.trusted) return null;
    return (
      <p class="package-note" role="note" data-package-note="self-signed">
        {withCode(words, 'package.selfSigned', {}, verification.keyId ?? '')}
      </p>
    );
  }
  const texts = BANNERS[status];
  const body =
    status === 'bad-signature'
      ? words.t(texts.body, { key: verification.keyId ? words.t('package.withKey', { key: verification.keyId }) : '' })
      : words.t(texts.body);
  const problems = verification.problems;
  return (
    <section class="package-banner" data-package-banner={status} aria-labelledby="package-banner-title">
      <p class="package-banner-text">
        <strong id="package-banner-title">{words.t(texts.title)}</strong> {body}
      </p>
      {problems.length > 0 && (
        <details class="package-banner-details">
          <summary>{words.t('package.found')}</summary>
          <ul>
            {problems.slice(0, PROBLEMS_SHOWN).map((p, i) => (
              <li key={i}>{p.message}</li>
            ))}
            {problems.length > PROBLEMS_SHOWN && (
              <li>{words.t('package.more', { n: problems.length - PROBLEMS_SHOWN })}</li>
            )}
          </ul>
        </details>
      )}
    </section>
  );
}

/** The notes of a book's versions since the one seen before, until closed. */
export function WhatsNewBanner({ whatsNew, words }: { whatsNew: WhatsNew | undefined; words: Words }) {
  const [closed, setClosed] = useState(false);
  if (!whatsNew || closed) return null;
  return (
    <section class="whats-new" data-banner="whats-new" aria-labelledby="whats-new-title">
      <div class="whats-new-inner">
        <strong id="whats-new-title">{words.t('package.whatsNew', { version: whatsNew.since })}</strong>
        <ul class="whats-new-list">
          {whatsNew.notes.map((n) => (
            <li key={n.version} data-version={n.version}>
              <span class="whats-new-version">{words.t('package.version', { version: n.version })}</span> {n.note}
            </li>
          ))}
        </ul>
      </div>
      <button type="button" class="whats-new-close" onClick={() => setClosed(true)}>
        {words.t('package.close')}
      </button>
    </section>
  );
}

/** The capabilities a book needs that this program lacks, with the chapters that need them. */
export function CapabilitiesBanner({
  missing,
  titleOf,
  words,
}: {
  missing: readonly MissingCapability[];
  titleOf: (chapter: string) => string;
  words: Words;
}) {
  if (missing.length === 0) return null;
  const items = missing.map((m) =>
    m.chapters.length === 0
      ? m.capability
      : `${m.capability} (${m.chapters.map((c) => words.t('package.quoted', { title: titleOf(c) })).join(', ')})`,
  );
  return (
    <p class="store-banner" role="note" data-banner="capabilities">
      {words.t('package.capabilities', { items: items.join('; ') })}
    </p>
  );
}

/** What the reader screen knows of its progress store, as the store banners need it. */
export interface StoreBannerState {
  lost?: string;
  kind: 'pending' | 'busy' | 'ready' | 'failed';
  backend?: string;
  /** Why the store is kept in memory, when the opener could say. */
  message?: StoreNotice;
}

/** The banners about the learner's progress store: lost, in memory, busy elsewhere or failed. */
export function StoreBanners({
  state,
  place,
  restart,
  inApp,
  words,
}: {
  state: StoreBannerState;
  place: string;
  restart: string;
  inApp: boolean;
  words: Words;
}) {
  if (state.lost !== undefined)
    return (
      <p class="store-banner store-banner--error" role="alert" data-banner="lost">
        {words.t('store.lost', { restart })}
      </p>
    );
  if (state.kind === 'ready' && state.backend === 'memory')
    return (
      <p class="store-banner" role="status" data-banner="memory">
        {state.message
          ? words.t('store.memoryWhy', { why: words.t(state.message.key, state.message.params) })
          : words.t('store.memory', { place })}
      </p>
    );
  if (state.kind === 'busy')
    return (
      <p class="store-banner" role="status" data-banner="busy">
        {words.t(inApp ? 'store.busyApp' : 'store.busyBrowser')}
      </p>
    );
  if (state.kind === 'failed')
    return (
      <p class="store-banner" role="alert">
        {words.t('store.failed', { restart })}
      </p>
    );
  return null;
}

const WARNINGS = {
  unsigned: 'package.notSigned',
  modified: 'package.changed',
  'bad-signature': 'package.signatureFails',
};

/** Where a packaged book came from, in the table of contents. */
export function ThisBookNote({
  file,
  verification,
  words,
}: {
  file: string;
  verification: Verification;
  words: Words;
}) {
  const [before, after = ''] = words.t('package.openedFrom', { file: MARK }).split(MARK);
  return (
    <div class="toc-source" data-package-status={verification.status}>
      <h2 class="toc-heading">{words.t('package.thisBook')}</h2>
      <p>
        {before}
        <span class="toc-source-file">{file}</span>
        {after}
      </p>
      {verification.status === 'signed' ? (
        <p>
          {withCode(
            words,
            'package.signedWith',
            {
              trusted: verification.trusted ? words.t('package.trustedKey') : '',
              who: verification.trusted ? '' : words.t('package.notWho'),
            },
            verification.keyId ?? '',
            'toc-source-key',
          )}
        </p>
      ) : (
        <p class="toc-source-warn">{words.t(WARNINGS[verification.status])}</p>
      )}
    </div>
  );
}

/** The words of a refusal's own sentence. */
export function refusalText(refusal: Refusal, words: Words): string {
  return words.t(refusal.say.key, refusal.say.params as Record<string, string | number> | undefined);
}

/** Why a book was not opened, with its detail folded away. */
export function RefusalView({
  refusal,
  words,
  headingRef,
}: {
  refusal: Refusal;
  words: Words;
  headingRef?: preact.Ref<HTMLParagraphElement>;
}) {
  return (
    <section class="refusal" role="alert" data-refusal={refusal.code}>
      <p ref={headingRef} tabIndex={-1}>
        <strong>{words.t('package.refused', { name: refusal.name })}</strong> {refusalText(refusal, words)}{' '}
        {words.t('package.nothingShown')}
      </p>
      <details class="refusal-details">
        <summary>{words.t('package.details')}</summary>
        <code>{refusal.detail}</code>
      </details>
    </section>
  );
}

/** The centred status shown while a book opens. */
export function OpeningView({ name, words }: { name: string; words: Words }) {
  return (
    <div class="start start--opening">
      <main class="start-main" id="main">
        <p class="start-note" role="status">
          {words.t('package.opening', { name })}
        </p>
      </main>
    </div>
  );
}

/** The layer shown while files are dragged over the window. */
export function DropOverlay({ text, words }: { text?: string; words: Words }) {
  return (
    <div class="drop-overlay" aria-hidden="true">
      <p class="drop-overlay-text">{text ?? words.t('package.drop')}</p>
    </div>
  );
}
