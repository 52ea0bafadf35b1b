// A boundary that catches an error thrown while rendering the book or one page, and shows what
// stopped the reader in its place instead of a blank window.
import { Component, type ComponentChildren } from 'preact';

/** What a boundary says: where it stands, what it logs and what it tells the author to do. */
export interface BoundaryWords {
  readonly log: string;
  readonly fix: string;
}

/** Properties of a render boundary: `inside` for one page, else the whole book. */
export interface RenderBoundaryProps {
  readonly inside?: boolean;
  /** A value whose change lets a broken boundary try its children again (the next draft). */
  readonly resetOn?: unknown;
  readonly children?: ComponentChildren;
}

/** The article shown in place of what could not be rendered. */
export function BrokenArticle({ inside, error, fix }: { inside: boolean; error: unknown; fix: string }) {
  const message = error instanceof Error ? error.message : String(error);
  const article = (
    <article class="fenn-chapter fenn-dev-broken" role="alert" data-preview-render-error="">
      <h1>{inside ? 'This page could not be shown' : 'This book could not be shown'}</h1>
      <p>
        The reader stopped on an error while rendering it: <code>{message}</code>
      </p>
      <p>{fix}</p>
    </article>
  );
  return inside ? (
    article
  ) : (
    <main class="page" id="main">
      {article}
    </main>
  );
}

/** Makes a boundary class that logs each distinct error once and shows the broken article. */
export function makeRenderBoundary(words: (inside: boolean) => BoundaryWords) {
  const logged = new Set<string>();
  return class RenderBoundary extends Component<RenderBoundaryProps, { error?: unknown }> {
    state: { error?: unknown } = {};
    static getDerivedStateFromError(error: unknown) {
      return { error };
    }
    componentDidUpdate(before: RenderBoundaryProps) {
      if (this.state.error !== undefined && before.resetOn !== this.props.resetOn) this.setState({ error: undefined });
    }
    componentDidCatch(error: unknown) {
      const text = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
      const { log } = words(this.props.inside === true);
      if (logged.has(text)) return;
      logged.add(text);
      console.error(log, error);
    }
    render() {
      if (this.state.error === undefined) return this.props.children;
      const inside = this.props.inside === true;
      return <BrokenArticle inside={inside} error={this.state.error} fix={words(inside).fix} />;
    }
  };
}

/** The editor window's boundary. */
export const EditorRenderBoundary = makeRenderBoundary(() => ({
  log: 'Fennwold editor: the book could not be rendered',
  fix: 'Fix the problem in the text (Edit text saves it, and the checks say where) and the page shows again.',
}));

/** The preview's default boundary. */
export const PreviewRenderBoundary = makeRenderBoundary((inside) => ({
  log: `Fennwold preview: ${inside ? 'this page' : 'the book'} could not be rendered`,
  fix:
    'Fix the problem (Author tools lists what fenn check found) and save the file: the page reloads by itself.' +
    (inside ? ' The other chapters are in the contents.' : ''),
}));
