// What the author tools ask of the book's checks, and the client of the command-line tool's
// development server that answers it when the preview runs there instead of in the window.
import type { Diagnostic } from '../history/diagnostic';

/** One read of the book's diagnostics. */
export interface DiagnosticsRead {
  readonly version: number;
  readonly bookDir: string;
  readonly bookId: string | null;
  readonly diagnostics: readonly Diagnostic[];
  readonly stale: readonly string[];
  readonly checked: boolean;
}

/** One exercise of a full check report. */
export interface CheckedExercise {
  readonly id: string;
  readonly kind: string;
  readonly variants: number;
  readonly file: string;
  readonly line?: number;
  readonly status: 'passed' | 'warnings' | 'failed' | 'not-graded';
  readonly reason?: string;
  readonly diagnostics: readonly Diagnostic[];
}

/** The full check's report: every rule, and the exercises' self-tests. */
export interface FullCheckReport {
  readonly ok: boolean;
  readonly summary: {
    readonly errors: number;
    readonly warnings: number;
    readonly selfTests?: { readonly exercises: number; readonly variants: number; readonly code: number };
  };
  readonly diagnostics: readonly Diagnostic[];
  readonly exercises: readonly CheckedExercise[];
  readonly ms: number;
}

/** A chapter typeset for print, or the diagnostics that stopped it. */
export type PrintResult = { ok: true; pdf: Blob; pages: number } | { ok: false; diagnostics: readonly Diagnostic[] };

/** What the author tools use: the diagnostics, the checks and, where a typesetter runs, print. */
export interface PreviewServer {
  diagnostics(): Promise<DiagnosticsRead>;
  check(): Promise<DiagnosticsRead>;
  fullCheck(): Promise<FullCheckReport>;
  print?(chapter: string): Promise<PrintResult>;
  printUrl?(chapter: string): string;
  readonly noPrint: string;
}

/** What the client says when print preview is not there (never in practice: it can print). */
const DEV_NO_PRINT = 'Print preview is not available from this server.';

async function jsonOrUndefined(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

const errorMessage = (body: unknown): string | undefined => {
  const error = (body as { error?: unknown } | undefined)?.error;
  if (typeof error === 'string') return error;
  const message = (error as { message?: unknown } | undefined)?.message;
  return typeof message === 'string' ? message : undefined;
};

const ok = (status: number) => status >= 200 && status <= 299;

/** The development server's client, over the page's own origin. */
export function devServerClient(fetcher: typeof fetch = (...args) => fetch(...args)): PreviewServer {
  const diagnosticsCall = async (method: 'GET' | 'POST'): Promise<DiagnosticsRead> => {
    const response = await fetcher('/__fenn/diagnostics', { method, cache: 'no-store' });
    if (!ok(response.status)) throw new Error(`HTTP ${response.status}`);
    return (await response.json()) as DiagnosticsRead;
  };
  const printUrl = (chapter: string) => `/__fenn/print?chapter=${encodeURIComponent(chapter)}`;
  return {
    diagnostics: () => diagnosticsCall('GET'),
    check: () => diagnosticsCall('POST'),
    async fullCheck() {
      const response = await fetcher('/__fenn/check', { method: 'POST' });
      const body = await jsonOrUndefined(response);
      const hasError = body !== null && typeof body === 'object' && 'error' in body;
      if (!ok(response.status) || hasError) throw new Error(errorMessage(body) ?? `HTTP ${response.status}`);
      return body as FullCheckReport;
    },
    async print(chapter) {
      const response = await fetcher(printUrl(chapter), { cache: 'no-store' });
      if (response.status === 422) {
        const body = (await jsonOrUndefined(response)) as { diagnostics?: Diagnostic[] } | undefined;
        return { ok: false, diagnostics: body?.diagnostics ?? [] };
      }
      if (!ok(response.status)) {
        throw new Error(errorMessage(await jsonOrUndefined(response)) ?? `HTTP ${response.status}`);
      }
      const pages = Number(response.headers.get('X-Fenn-Pages') ?? 0);
      return { ok: true, pdf: await response.blob(), pages: Number.isFinite(pages) ? pages : 0 };
    },
    printUrl,
    noPrint: DEV_NO_PRINT,
  };
}
