// Entry of the page. It marks when the page's first script ran, starts collecting the page's
// policy violations, connects the command channel and, in a self-test run, runs the self-test.
import '../styles/main.css';
import { firstScriptAtMs } from './first-script';
import { collectViolations, startSelfTest } from '../selftest/start';
import { installBridge } from './bridge';
import { hostCommands } from './host/commands';
import { hostName } from './host/hosts';
import { installFlushHook } from './pending-saves';

// Before anything else, so no refusal of the page's own start goes unrecorded.
const violations = collectViolations(window);

async function boot(): Promise<void> {
  installBridge();
  installFlushHook(window);
  const root = document.documentElement;
  let info;
  try {
    info = await hostCommands.launchInfo();
  } catch (e) {
    console.error('Fennwold: launch_info failed', e);
    return;
  }
  const host = hostName(info.platform);
  root.setAttribute('data-host', host);
  const app = document.getElementById('app');
  if (app && !app.textContent) app.textContent = 'Fennwold';
  if (!info.selfTest || !violations) return;
  // No app root or reader screen is mounted yet, so nothing sets the reader's state attributes
  // on the root and there is no chapter to work.
  await startSelfTest({
    win: window,
    info,
    host,
    commands: hostCommands,
    violations,
    firstScriptAtMs,
    appRoot: false,
    readerScreen: false,
  });
}

void boot();
