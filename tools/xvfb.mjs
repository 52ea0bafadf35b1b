// An Xvfb of a benchmark's own, for runs of the real program when there is no display.
import { spawn } from 'node:child_process';

/** Starts Xvfb on a free display; resolves to the display name and the process to kill. */
export function startXvfb() {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done({ display: `:${text.trim()}`, xvfb });
    });
    xvfb.on('error', fail);
  });
}
