// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { documentChecks, PDF_FRAME_TITLE, PDF_FRAME_WAIT_MS, type DocumentCommands } from './document-checks';
import { SelfTestFailure } from './results';

async function outcome(run: () => Promise<unknown>): Promise<unknown> {
  try {
    return await run();
  } catch (error) {
    return error instanceof SelfTestFailure ? `failed: ${error.message}` : error;
  }
}

describe('pdf-frame', () => {
  // How the engine shows the frame, done to it once it is in the page.
  const shows: [string, ((frame: HTMLIFrameElement) => void) | null, unknown][] = [
    ["passes on the frame's load event", (f) => f.dispatchEvent(new Event('load')), { loaded: true, by: 'load-event' }],
    [
      'passes when the frame holds a PDF document without a load event',
      (f) => Object.defineProperty(f, 'contentDocument', { value: { contentType: 'application/pdf' } }),
      { loaded: true, by: 'pdf-document' },
    ],
    [
      'fails when the frame stays an empty page',
      (f) => Object.defineProperty(f, 'contentDocument', { value: { contentType: 'text/html' } }),
      `failed: a PDF in a blob: frame was not shown within ${PDF_FRAME_WAIT_MS / 1000} s: neither a load event nor a PDF document in the frame`,
    ],
    [
      'fails when nothing happens',
      null,
      `failed: a PDF in a blob: frame was not shown within ${PDF_FRAME_WAIT_MS / 1000} s: neither a load event nor a PDF document in the frame`,
    ],
  ];
  it.each(shows)('%s', async (_, show, expected) => {
    let clock = 0;
    let shown = false;
    const checks = documentChecks({
      win: globalThis as unknown as Window,
      platform: 'linux',
      commands: {} as DocumentCommands,
      now: () => clock,
      sleep: async (ms) => {
        clock += ms;
        const frame = document.querySelector<HTMLIFrameElement>(`iframe[title="${PDF_FRAME_TITLE}"]`);
        // The engine takes a while: the frame shows its PDF two seconds in.
        if (frame && show && !shown && clock >= 2000) {
          shown = true;
          show(frame);
        }
      },
    });
    expect(await outcome(() => checks.pdfFrame.run())).toEqual(expected);
    expect(document.querySelector('iframe')).toBeNull();
  });
});
