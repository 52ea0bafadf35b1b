// The preview: the learner's reader over a clock the author can move, a store of its own (in
// memory in the window) and the author tools over the page; hidden whenever the reader shows a
// package a learner opened from a file.
import { h, render } from 'preact';
import { openLearnerStore, type StoreOpener } from '../records/opener';
import type { PreviewBook } from '../source/preview-read';
import { AuthorTools } from './author-tools';
import { createPreviewClock, type PreviewClock } from './preview-clock';
import { previewProfileName } from './preview-profile';
import { devServerClient, type PreviewServer } from './preview-server';
import { createPreviewState, type PreviewState } from './preview-state';
import { PreviewRenderBoundary, type RenderBoundaryProps } from './render-boundary';
import { restoreReadingPlace } from './reading-place';
import type { ComponentType } from 'preact';

/** What the app root tells the preview it shows: a book's origin kind, "library", or nothing. */
export type ShownScreen = 'package' | 'dev' | 'library' | undefined;

/** The preview controller the app root is given. */
export interface PreviewController {
  readonly now: () => number;
  readonly Boundary: ComponentType<RenderBoundaryProps>;
  readonly ContentBoundary: ComponentType<RenderBoundaryProps>;
  showing(screen: ShownScreen): void;
}

/** The preview factory's answer. */
export interface Preview {
  readonly state: PreviewState;
  readonly clock: PreviewClock;
  readonly preview: PreviewController;
  readonly profile: string;
  /** Whether the author tools show (never over a learner's package). */
  readonly visible: () => boolean;
  mount(): void;
}

/** How the preview is made: its diagnostics source, a store in memory, and what tests replace. */
export interface PreviewOptions {
  server?: PreviewServer;
  memory?: boolean;
  /** The store opener to wrap (made from the profile by default). */
  opener?: StoreOpener;
  doc?: Document;
  storage?: Storage;
  Boundary?: ComponentType<RenderBoundaryProps>;
  ContentBoundary?: ComponentType<RenderBoundaryProps>;
}

function sessionStore(): Storage | undefined {
  try {
    return window.sessionStorage;
  } catch {
    return undefined;
  }
}

/** Makes the preview of a compiled book (or of none). */
export function createPreview(book: PreviewBook | null | undefined, options: PreviewOptions = {}): Preview {
  const doc = options.doc ?? document;
  const storage = options.storage ?? sessionStore();
  const server = options.server ?? devServerClient();
  const bookId = book?.manifest.id ?? 'unknown';
  const profile = previewProfileName(bookId);
  const opener =
    options.opener ??
    openLearnerStore({ profile, ...(options.memory ? { memory: true } : {}), page: { root: doc.documentElement } });
  const state = createPreviewState(opener);
  const clock = createPreviewClock(storage);
  let visible = true;
  const visibilityListeners = new Set<() => void>();
  const root = doc.documentElement;
  root.setAttribute('data-preview', profile);
  void restoreReadingPlace(doc.defaultView ?? window).catch(() => undefined);
  const Boundary = options.Boundary ?? PreviewRenderBoundary;
  const ContentBoundary =
    options.ContentBoundary ?? ((props: RenderBoundaryProps) => h(Boundary, { ...props, inside: true }));
  const controller: PreviewController = {
    now: () => clock.now(),
    Boundary,
    ContentBoundary,
    showing(screen) {
      visible = !(screen === 'package' || (screen === 'library' && book));
      if (visible) root.setAttribute('data-preview', profile);
      else root.removeAttribute('data-preview');
      for (const listener of [...visibilityListeners]) listener();
    },
  };
  return {
    state,
    clock,
    preview: controller,
    profile,
    visible: () => visible,
    mount() {
      let host = doc.getElementById('fenn-author-tools');
      if (!host) {
        host = doc.createElement('div');
        host.id = 'fenn-author-tools';
        doc.body.appendChild(host);
      }
      const draw = () =>
        render(visible ? h(AuthorTools, { book: book ?? null, state, clock, server, profile }) : null, host!);
      visibilityListeners.add(draw);
      draw();
    },
  };
}
