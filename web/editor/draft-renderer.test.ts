import { describe, expect, it } from 'vitest';
import { type DraftReply, type DraftRequest, draftCompiler } from './draft-compiler';
import { type DraftRun, createDraftRenderer } from './draft-renderer';

const input = (text: string) => ({ file: 'chapters/02-x.md', text, manifest: '', graph: '', before: [] });

/** A run over the real compiler that holds each request until the test lets it go. */
function heldRun() {
  const compile = draftCompiler();
  const asked: DraftRequest[] = [];
  const gates: (() => void)[] = [];
  let failNext = false;
  const run: DraftRun = (request) =>
    new Promise<DraftReply>((resolve, reject) => {
      asked.push(request);
      gates.push(() => {
        if (failNext) {
          failNext = false;
          reject(new Error('the worker stopped'));
        } else resolve(compile(request));
      });
    });
  const release = async () => {
    while (gates.length === 0) await new Promise((r) => setTimeout(r, 0));
    gates.shift()!();
  };
  return { make: () => ({ run, close: () => undefined }), asked, release, fail: () => (failNext = true) };
}

describe('the draft renderer', () => {
  it('keeps unchanged blocks as the same objects from one draft to the next', async () => {
    const drafts = createDraftRenderer(() => ({ run: async (r) => draftCompiler()(r), close: () => undefined }));
    const shared = createDraftRenderer();
    const a = await shared.render(input('One.\n\nTwo.\n'));
    const b = await shared.render(input('One.\n\nTwo, typed.\n'));
    expect(b.content.children[0]).toBe(a.content.children[0]);
    expect(b.content.children[1]).not.toBe(a.content.children[1]);
    // A run that forgets between drafts answers whole drafts, and nothing is shared by mistake.
    const c = await drafts.render(input('One.\n'));
    const d = await drafts.render(input('One.\n'));
    expect(d.content.children[0]).not.toBe(c.content.children[0]);
    expect(d.content.children[0]).toEqual(c.content.children[0]);
  });

  it('compiles only the newest of the drafts asked while one is compiling, answering every caller', async () => {
    const held = heldRun();
    const drafts = createDraftRenderer(held.make);
    const first = drafts.render(input('First.\n'));
    while (held.asked.length === 0) await new Promise((r) => setTimeout(r, 0));
    const second = drafts.render(input('Second.\n'));
    const third = drafts.render(input('Third.\n'));
    await held.release();
    await held.release();
    const [a, b, c] = await Promise.all([first, second, third]);
    expect(held.asked.map((r) => r.text)).toEqual(['First.\n', 'Third.\n']);
    expect(JSON.stringify(a.content)).toContain('First.');
    expect(b).toBe(c);
    expect(JSON.stringify(c.content)).toContain('Third.');
  });

  it('after a failed draft asks for a whole one, so the page never patches blocks it lost', async () => {
    const held = heldRun();
    const drafts = createDraftRenderer(held.make);
    const one = drafts.render(input('One.\n\nTwo.\n'));
    await held.release();
    await one;
    held.fail();
    const failed = drafts.render(input('One.\n\nTwo!\n'));
    await held.release();
    await expect(failed).rejects.toThrow('the worker stopped');
    const again = drafts.render(input('One.\n\nTwo!!\n'));
    await held.release();
    const answer = await again;
    expect(held.asked.map((r) => r.since)).toEqual([0, 1, 0]);
    expect(JSON.stringify(answer.content)).toContain('Two!!');
  });
});
