// The page's side of the live page's compile: drafts go to the draft worker one at a time (a draft
// asked while another waits replaces it), and each answer comes back as a patch on the blocks the
// page already holds, so unchanged blocks stay the same objects and are not drawn again.
import type { CompiledChapter } from '../source/chapter';
import type { ContentNode } from '../reader/package/content';
import { applyBlockPatch } from './draft-blocks';
import {
  type CompiledDraft,
  type DraftInput,
  type DraftReply,
  type DraftRequest,
  draftCompiler,
} from './draft-compiler';

/** Compiles one draft request; the worker's or the page's own. */
export type DraftRun = (request: DraftRequest) => Promise<DraftReply>;

/** Compiles drafts for the live page. */
export interface DraftRenderer {
  render(input: DraftInput): Promise<CompiledDraft>;
  /** Ends the worker, if any. */
  close(): void;
}

/** Runs drafts in the page itself, for tests and for an engine without workers. */
export function inPageDraftRun(): DraftRun {
  const compile = draftCompiler();
  return async (request) => compile(request);
}

interface WorkerAnswer {
  readonly id: number;
  readonly reply?: DraftReply;
  readonly error?: string;
}

/** Runs drafts in a module worker of their own, off the page's thread, so typing never waits on a compile. */
export function workerDraftRun(): { run: DraftRun; close: () => void } {
  const worker = new Worker(new URL('./draft.worker.ts', import.meta.url), { type: 'module', name: 'fennwold-draft' });
  const waiting = new Map<number, { resolve: (reply: DraftReply) => void; reject: (e: Error) => void }>();
  let next = 0;
  worker.onmessage = (event: MessageEvent<WorkerAnswer>) => {
    const answer = event.data;
    const entry = waiting.get(answer.id);
    if (!entry) return;
    waiting.delete(answer.id);
    if (answer.reply) entry.resolve(answer.reply);
    else entry.reject(new Error(answer.error ?? 'the draft could not be compiled'));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    const error = new Error(`the draft worker stopped: ${event.message}`);
    for (const entry of waiting.values()) entry.reject(error);
    waiting.clear();
  };
  return {
    run: (request) =>
      new Promise((resolve, reject) => {
        const id = ++next;
        waiting.set(id, { resolve, reject });
        worker.postMessage({ id, request });
      }),
    close: () => worker.terminate(),
  };
}

/** The worker's run where the engine has workers, else the page's own. */
export function defaultDraftRun(): { run: DraftRun; close: () => void } {
  if (typeof Worker === 'function' && typeof location !== 'undefined' && location.protocol === 'fennwold:') {
    try {
      return workerDraftRun();
    } catch (e) {
      console.error('Fennwold editor: the draft worker did not start; drafts compile in the page', e);
    }
  }
  return { run: inPageDraftRun(), close: () => undefined };
}

/** A draft renderer over a run; the run is made on the first draft. */
export function createDraftRenderer(make: () => { run: DraftRun; close: () => void } = defaultDraftRun): DraftRenderer {
  let runner: { run: DraftRun; close: () => void } | undefined;
  let held: { file: string; version: number; blocks: readonly ContentNode[] } | undefined;
  let versions = 0;
  // The draft being compiled, and at most one waiting behind it: a newer one takes its place and
  // every caller that asked for a replaced draft gets the newer answer.
  let busy: Promise<unknown> = Promise.resolve();
  let queued:
    { input: DraftInput; callers: { resolve: (d: CompiledDraft) => void; reject: (e: unknown) => void }[] } | undefined;

  const runOne = async (input: DraftInput): Promise<CompiledDraft> => {
    runner ??= make();
    const since = held && held.file === input.file ? held.version : 0;
    const request: DraftRequest = { ...input, since, version: ++versions };
    let reply: DraftReply;
    try {
      reply = await runner.run(request);
    } catch (e) {
      held = undefined;
      throw e;
    }
    const before = reply.since !== 0 && held && held.version === reply.since ? held.blocks : [];
    if (reply.since !== 0 && before.length === 0 && reply.patch.some((p) => typeof p === 'number')) {
      held = undefined;
      throw new Error('the draft came back against blocks the page no longer holds');
    }
    const blocks = applyBlockPatch(before, reply.patch);
    held = { file: reply.file, version: reply.version, blocks };
    const content: CompiledChapter = { file: reply.file, children: blocks };
    return { content, diagnostics: reply.diagnostics };
  };

  const pump = () => {
    busy = busy.then(async () => {
      const job = queued;
      queued = undefined;
      if (!job) return;
      try {
        const draft = await runOne(job.input);
        for (const caller of job.callers) caller.resolve(draft);
      } catch (e) {
        for (const caller of job.callers) caller.reject(e);
      }
    });
  };

  return {
    render: (input) =>
      new Promise<CompiledDraft>((resolve, reject) => {
        if (queued) {
          queued = { input, callers: [...queued.callers, { resolve, reject }] };
          return;
        }
        queued = { input, callers: [{ resolve, reject }] };
        pump();
      }),
    close: () => {
      runner?.close();
      runner = undefined;
      held = undefined;
    },
  };
}
