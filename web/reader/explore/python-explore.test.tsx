// @vitest-environment happy-dom
// An explore with a Python model over the real reader session: a status line until the model's
// first values, then the explore with them; the problems a learner can meet before that.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { MemoryStore } from '../../records/store';
import type { ModelRequest, ModelResult } from '../../runtime/outcomes';
import type { PageRuntime } from '../../runtime/page-runtime';
import { RuntimesContext } from '../code/runtime-context';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ReaderSession } from '../session';
import { BOOK_ID, bookArgs, TestClock } from '../session/testing/book';
import { ExploreEntry } from './python-explore';

configure({ asyncUtilTimeout: 5000 });
afterEach(cleanup);

const para = (text: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value: text }] });

/** A race whose finishing time the book's Python works out. */
const RACE: ContentNode = {
  type: 'fenn:explore',
  id: 'race',
  params: [
    {
      name: 'v',
      value: { kind: 'number', value: 5 },
      drag: false,
      control: 'slider',
      range: { lo: { value: 1 }, hi: { value: 10 } },
      step: 1,
    },
  ],
  model: [{ name: 'half', expr: 't / 2' }],
  python: { ref: 'graders/models.py::race', file: 'graders/models.py', function: 'race', names: ['t'] },
  view: { kind: 'line', axes: [{ lo: '0', hi: '100' }] },
  show: ['point(t)'],
  readout: [
    { expr: 't', label: 'time' },
    { expr: 'half', label: 'half way' },
  ],
  children: [para('How long does 100 m take?')],
};

/** Python as the page's runtime gives it, answering from the arguments (the real runtime is the Node test's). */
function runtimeAnswering(answer: (args: Record<string, unknown>) => Promise<ModelResult>) {
  const requests: ModelRequest[] = [];
  const runtime = {
    runModel: (request: ModelRequest) => {
      requests.push(request);
      return answer(request.args);
    },
  } as unknown as PageRuntime;
  return { runtime, requests };
}

const race = async (args: Record<string, unknown>): Promise<ModelResult> => ({
  status: 'ok',
  values: { t: { kind: 'number', value: 100 / Number(args.v) } },
});

async function draw(runtime: PageRuntime | undefined, graders: Record<string, string>) {
  const store = new MemoryStore();
  const clock = new TestClock();
  const session = await ReaderSession.open({
    ...bookArgs(store, clock, {}),
    graders,
    chapters: [{ file: 'one', children: [RACE] }],
  });
  const env = withEnv(DEFAULT_RENDER_ENV, {
    session: { session, backend: 'memory', now: clock.read, inApp: true },
    book: { ...DEFAULT_RENDER_ENV.book, id: BOOK_ID },
  });
  return render(
    <RuntimesContext.Provider value={{ runtimes: runtime ? { python: runtime } : {} }}>
      <RenderContext.Provider value={env}>
        <ExploreEntry node={RACE} session={env.session} />
      </RenderContext.Provider>
    </RuntimesContext.Provider>,
  );
}

const q = (v: { container: Element }, s: string) => v.container.querySelector<HTMLElement>(s);
const readouts = (v: { container: Element }) =>
  [...v.container.querySelectorAll('.fenn-readout dd')].map((d) => d.textContent?.trim());
const FILES = { 'graders/models.py': 'def race(v):\n    return {"t": 100 / v}\n' };

describe('an explore with a Python model', () => {
  it('says Python is starting, then shows the explore at the model\u2019s first values, and follows the slider', async () => {
    let release!: () => void;
    const first = new Promise<void>((r) => (release = r));
    const { runtime, requests } = runtimeAnswering(async (args) => {
      if (requests.length === 1) await first;
      return race(args);
    });
    const view = await draw(runtime, FILES);
    await waitFor(() => expect(requests).toHaveLength(1));
    const status = q(view, '[data-python-model="starting"]')!;
    expect(status.textContent).toBe('Starting Python to work out this model\u2026');
    expect(view.container.textContent).toContain('How long does 100 m take?');
    expect(q(view, '.fenn-explore-controls')).toBeNull();
    expect(requests[0]).toMatchObject({
      model: { file: 'graders/models.py', function: 'race', source: FILES['graders/models.py'] },
      args: { v: 5 },
    });

    await act(async () => release());
    await waitFor(() => expect(readouts(view)).toEqual(['20', '10']));
    expect(q(view, '[data-python-model]')).toBeNull();

    await act(async () => void fireEvent.input(q(view, '#explore-race-param-v-slider')!, { target: { value: '4' } }));
    await waitFor(() => expect(readouts(view)).toEqual(['25', '12.5']));
    expect(requests.map((r) => r.args)).toEqual([{ v: 5 }, { v: 4 }]);
  });

  it.each<[string, PageRuntime | undefined, Record<string, string>, string, string | undefined]>([
    [
      'without Python',
      undefined,
      FILES,
      'This reader cannot run Python, so this interactive cannot be explored here.',
      undefined,
    ],
    [
      'when the book lacks the file',
      runtimeAnswering(race).runtime,
      {},
      'This interactive has a problem in the book, so it cannot be explored yet.',
      'explore "race": the book has no file graders/models.py; add it under graders/ or fix the python: item in :model:',
    ],
    [
      'when the model stops with an error',
      runtimeAnswering(async () => ({ status: 'error', message: 'The model stopped: ZeroDivisionError' })).runtime,
      FILES,
      'This interactive has a problem in the book, so it cannot be explored yet.',
      'The model stopped: ZeroDivisionError',
    ],
    [
      'when Python cannot start',
      runtimeAnswering(() => Promise.reject(new Error('boot timed out'))).runtime,
      FILES,
      'Python could not start, so this interactive cannot be explored yet. Reload the page to try again.',
      undefined,
    ],
  ])('shows its prose and a status %s', async (_, runtime, graders, said, bookError) => {
    const view = await draw(runtime, graders);
    await waitFor(() => expect(q(view, '[data-python-model="failed"]')?.textContent).toBe(said));
    expect(q(view, '[data-python-model="failed"]')!.getAttribute('data-book-error') ?? undefined).toBe(bookError);
    expect(view.container.textContent).toContain('How long does 100 m take?');
    expect(q(view, '.fenn-explore-controls')).toBeNull();
  });
});
