// The editor window's self-test: a short list of checks run in the window (the state, the book
// rendered, the outline, Python in the page, a chapter read and rendered and, for a folder under
// Git, its history and a rendered comparison), reported through the source host.
import type { Diagnostic } from '../history/diagnostic';
import { history as chapterHistory } from '../history/history-ops';
import type { EditorBackend } from './backend';
import type { SourceHost } from './source-host';
import { waitFor } from './wait-for';

/** One check's result. */
export type CheckResult =
  { name: string; ok: true; ms: number; detail?: unknown } | { name: string; ok: false; ms: number; error: string };

/** The report the self-test sends. */
export interface EditorSelfTestReport {
  ok: boolean;
  root: string;
  versioning: string;
  checks: CheckResult[];
}

/** What the self-test runs with. */
export interface EditorSelfTestContext {
  readonly backend: EditorBackend;
  readonly host: Pick<SourceHost, 'root' | 'report' | 'progress'>;
  readonly diagnostics: readonly Diagnostic[];
  readonly doc?: Document;
  /** Makes the page's Python runtime (the page's own by default). */
  readonly python?: () => Promise<{
    boot(): Promise<{ python: string; pyodide: string; bootMs: number }>;
    runCell(code: string): Promise<{ status: string; stdout: string }>;
    dispose(): void;
  }>;
  readonly limitMs?: number;
}

/** The history operation the history panel adds to the backend, when it is there. */
interface HistoryOps {
  history?(chapter: string): Promise<{ versions: readonly { short?: string; hash?: string }[] }>;
}

async function pagePython() {
  const { createCheckRuntime } = await import('../runtime/book-runtimes');
  return createCheckRuntime({});
}

/** Runs the checks in order and reports; answers the report. */
export async function runEditorSelfTest(context: EditorSelfTestContext): Promise<EditorSelfTestReport> {
  const doc = context.doc ?? document;
  const limit = context.limitMs ?? 30000;
  const { backend, host } = context;
  const checks: CheckResult[] = [];
  const check = async (name: string, body: () => Promise<unknown>) => {
    host.progress({ check: name, phase: 'start' }).catch(() => undefined);
    const started = performance.now();
    try {
      const detail = await body();
      const ms = Math.round(performance.now() - started);
      checks.push(detail === undefined ? { name, ok: true, ms } : { name, ok: true, ms, detail });
    } catch (e) {
      checks.push({
        name,
        ok: false,
        ms: Math.round(performance.now() - started),
        error: e instanceof Error ? e.message : String(e),
      });
    }
    const last = checks[checks.length - 1];
    host.progress({ check: name, phase: 'end', ok: last.ok }).catch(() => undefined);
  };

  let versioning = '';
  let firstChapter: { id: string; file: string } | undefined;
  await check("the editor's state, read in the page", async () => {
    await waitFor('the editor root', () => doc.querySelector('.fenn-ed[data-editor-ready]'), limit);
    const state = await backend.state();
    versioning = state.versioning;
    const withFile = state.chapters.find((c) => c.file);
    if (withFile?.file) firstChapter = { id: withFile.id, file: withFile.file };
    if (state.git !== 'built-in') throw new Error(`the editor uses ${String(state.git)} git, not the app's own`);
    return { chapters: state.chapters.length, versioning, you: state.you?.name ?? null, threads: state.threads.length };
  });
  await check('the book, rendered by the reader', async () => {
    const heading = await waitFor(
      "the chapter's heading",
      () => doc.querySelector('#main article.fenn-chapter h1'),
      limit,
    );
    return {
      heading: heading.textContent ?? '',
      errors: context.diagnostics.filter((d) => d.severity === 'error').length,
    };
  });
  await check('the outline', async () => {
    await waitFor('the outline', () => doc.querySelector('[data-ed-chapter]'), limit);
    return { chapters: doc.querySelectorAll('[data-ed-chapter]').length };
  });
  await check('the author tools, with Python in the page', async () => {
    await waitFor('the author tools', () => doc.querySelector('#fenn-author-tools .fenn-dev-toggle'), limit);
    const runtime = await (context.python ?? pagePython)();
    try {
      const boot = await runtime.boot();
      const outcome = await runtime.runCell('print(6 * 7)');
      if (outcome.status !== 'ok' || outcome.stdout.trim() !== '42') {
        throw new Error(`Python ran print(6 * 7) as ${outcome.status}: ${JSON.stringify(outcome.stdout)}`);
      }
      return { python: boot.python, pyodide: boot.pyodide, bootMs: Math.round(boot.bootMs) };
    } finally {
      runtime.dispose();
    }
  });
  await check('the text of a chapter, read and rendered', async () => {
    if (!firstChapter) throw new Error('the book has no chapter with a file');
    const text = await backend.source(firstChapter.id);
    const rendered = await backend.render(firstChapter.id, text.text);
    return { file: text.file, characters: text.text.length, blocks: rendered.content.children.length };
  });
  if (versioning === 'versioned' && firstChapter) {
    const chapter = firstChapter;
    await check('history and the rendered compare, through the built-in git', async () => {
      const ops = backend as EditorBackend & HistoryOps;
      const listed = ops.history ? await ops.history(chapter.id) : await chapterHistory(backend.context, chapter.id);
      if (listed.versions.length === 0) return { versions: 0 };
      const oldest = listed.versions[listed.versions.length - 1];
      const compared = await backend.compareRendered(chapter.id, oldest.short ?? oldest.hash ?? '', 'now');
      return {
        versions: listed.versions.length,
        compared: `${compared.before.version} → ${compared.after.version}`,
        counts: compared.units.counts,
      };
    });
  }
  const report: EditorSelfTestReport = { ok: checks.every((c) => c.ok), root: host.root, versioning, checks };
  await host.report(report).catch((e) => console.error('Fennwold editor: the self-test report was not taken', e));
  return report;
}
