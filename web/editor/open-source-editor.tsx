// The editor window's start: bind to the folder, read and compile it for the preview, make the
// backend and the preview, and answer what the page's boot mounts: the book for the reader, the
// preview's store state and controller, the editor's own parts, and the view of a book that
// cannot be shown yet.
import { h, render } from 'preact';
import type { Diagnostic } from '../history/diagnostic';
import { previewCheck, selfTestRun } from '../history/check-runs';
import { base64Decode } from '../reader/package/encoding';
import { type PreviewBook, previewRead } from '../source/preview-read';
import { type EditorBackend, editorBackend } from './backend';
import { mountEditorRoot } from './editor-root';
import { EditorRenderBoundary, type RenderBoundaryProps } from './render-boundary';
import { createPreview, type PreviewController } from './preview';
import type { DiagnosticsRead, FullCheckReport, PreviewServer } from './preview-server';
import type { PreviewState } from './preview-state';
import { type SourceHost, sourceHost } from './source-host';
import type { SourceStart } from './source-start';
import type { PreviewClock } from './preview-clock';

/** What the page's boot gets from the editor window. */
export interface SourceEditor {
  readonly book: PreviewBook | undefined;
  readonly state: PreviewState;
  readonly clock: PreviewClock;
  readonly diagnostics: readonly Diagnostic[];
  readonly name: string;
  readonly host: SourceHost;
  readonly backend: EditorBackend;
  readonly preview: PreviewController;
  mount(): void;
  showProblem(target: HTMLElement): void;
}

/** The first read of the folder as the author tools see it. */
interface FirstRead {
  readonly book?: PreviewBook;
  readonly diagnostics: readonly Diagnostic[];
  readonly stale: readonly string[];
  readonly checked: boolean;
}

/** The print notice of the window: the typesetter runs in the command-line tool only. */
export const WINDOW_NO_PRINT =
  'Print preview runs in fenn preview and fenn edit, where the typesetter runs; fenn build --pdf prints the whole book.';

const readShape = (host: SourceHost, read: FirstRead): DiagnosticsRead => ({
  version: 0,
  bookDir: host.root,
  bookId: read.book?.manifest.id ?? null,
  diagnostics: read.diagnostics,
  stale: read.stale,
  checked: read.checked,
});

function decodeData(data: Readonly<Record<string, string>>): Record<string, Uint8Array> {
  const out: Record<string, Uint8Array> = {};
  for (const [path, text] of Object.entries(data)) {
    const bytes = base64Decode(text);
    if (bytes) out[path] = bytes;
  }
  return out;
}

/** The window's preview server: the first read, the quick check on request, and the full check with Python. */
export function previewServer(host: SourceHost, first: FirstRead): PreviewServer {
  let last = first;
  return {
    diagnostics: async () => readShape(host, last),
    async check() {
      last = await previewRead(host.root, last.book, {
        fs: host.fs,
        check: true,
        previewCheck: (dir, fs) => previewCheck(dir, { fs, git: host.git }),
      });
      return readShape(host, last);
    },
    async fullCheck(): Promise<FullCheckReport> {
      const { createCheckRuntime } = await import('../runtime/book-runtimes');
      const data = decodeData(last.book?.data ?? {});
      const result = await selfTestRun(host.root, {
        fs: host.fs,
        git: host.git,
        pythonRuntime: (await createCheckRuntime(data)) as never,
      });
      return result as unknown as FullCheckReport;
    },
    noPrint: WINDOW_NO_PRINT,
  };
}

/** Loads the page again at the same address, "?source=1" and the current hash. */
function reloadPage(): void {
  // Going to the address the page already has, hash and all, only scrolls to the hash: the page
  // must be reloaded, not replaced.
  history.replaceState(history.state, '', `${location.pathname}?source=1${location.hash}`);
  location.reload();
}

/**
 * The book's name as the window shows it: the title the host found in book.yml, or the folder's
 * name while book.yml is not YAML (its "title:" line may then be half a YAML value). A book.yml
 * that parses but breaks another rule keeps its title.
 */
export function shownName(host: { readonly name: string; readonly root: string }, diagnostics: readonly Diagnostic[]) {
  const unread = diagnostics.some((d) => d.severity === 'error' && d.file === 'book.yml' && d.rule === 'yaml-syntax');
  if (!unread && host.name !== '') return host.name;
  return host.root.replace(/\/+$/, '').split('/').pop() || host.name;
}

/** The article of a book whose book.yml or graph.yml cannot be read yet. */
export function ProblemArticle({ name, diagnostics }: { name: string; diagnostics: readonly Diagnostic[] }) {
  const errors = diagnostics.filter((d) => d.severity === 'error').slice(0, 8);
  return (
    <main class="page fenn-ed-problem" id="main">
      <article class="fenn-chapter" role="alert" data-source-problem="">
        <h1>{name} cannot be shown yet</h1>
        <p>Its book.yml or graph.yml cannot be read. fenn check finds:</p>
        <ul>
          {errors.map((d, i) => (
            <li key={i}>
              <code>
                {d.file}
                {d.line !== undefined ? `:${d.line}` : ''}
              </code>{' '}
              {d.message}
              {d.fix ? `. ${d.fix}.` : ''}
            </li>
          ))}
        </ul>
        <p>Fix it in a text editor; the window follows the folder and shows the book once it can.</p>
      </article>
    </main>
  );
}

/**
 * Opens the editor window's page over what the page asked for before this code loaded (`start`), or
 * asks for it now; fails when the folder cannot be read at all.
 */
export async function openSourceEditor(start?: SourceStart): Promise<SourceEditor> {
  const host = await sourceHost(start ? { info: start.info } : {});
  document.documentElement.setAttribute('data-source-editor', 'on');
  document.title = `${host.name} — Editor`;
  const first = await previewRead(host.root, undefined, {
    fs: host.fs,
    check: false,
    ...(start ? { files: start.files, known: start.known } : {}),
  });
  const name = shownName(host, first.diagnostics);
  document.title = `${name} — Editor`;
  const backend = editorBackend(host, reloadPage);
  const server = previewServer(host, first);
  const made = createPreview(first.book, {
    server,
    memory: true,
    Boundary: EditorRenderBoundary,
    ContentBoundary: (props: RenderBoundaryProps) => h(EditorRenderBoundary, { ...props, inside: true }),
  });
  return {
    book: first.book,
    state: made.state,
    clock: made.clock,
    diagnostics: first.diagnostics,
    name,
    host,
    backend,
    preview: made.preview,
    mount() {
      mountEditorRoot({ book: first.book, backend, diagnostics: first.diagnostics });
      made.mount();
      if (host.selfTest) {
        void import('./editor-self-test').then(({ runEditorSelfTest }) =>
          runEditorSelfTest({ backend, host, diagnostics: first.diagnostics }),
        );
      }
    },
    showProblem(target) {
      render(h(ProblemArticle, { name, diagnostics: first.diagnostics }), target);
      if (host.selfTest) {
        // A self-test has nothing to check in a book that cannot be shown: it ends with the reason.
        const reason = first.diagnostics.find((d) => d.severity === 'error');
        void host
          .report({
            ok: false,
            root: host.root,
            versioning: '',
            checks: [],
            error: `${name} cannot be shown yet: ${reason ? `${reason.file}${reason.line !== undefined ? `:${reason.line}` : ''} ${reason.message}` : 'its book.yml or graph.yml cannot be read'}`,
          })
          .catch((e) => console.error('Fennwold editor: the self-test report was not taken', e));
        return;
      }
      backend.onChange(() => reloadPage());
    },
  };
}
