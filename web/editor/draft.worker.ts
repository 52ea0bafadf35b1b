// The draft worker: compiles the live page's drafts off the page's thread and answers each as a
// patch on the draft before it (see draft-compiler.ts). It reads nothing but what it is sent.
import { type DraftRequest, draftCompiler } from './draft-compiler';

const compile = draftCompiler();

self.onmessage = (event: MessageEvent<{ id: number; request: DraftRequest }>) => {
  const { id, request } = event.data;
  try {
    self.postMessage({ id, reply: compile(request) });
  } catch (e) {
    self.postMessage({ id, error: e instanceof Error ? e.message : String(e) });
  }
};
