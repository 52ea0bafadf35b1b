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

// The help page: the desktop's help window, or the help of a page without a host.
async function showHelp(): Promise<void> {
  const { mountHelp } = await import('../documents/help/mount');
  mountHelp(document.getElementById('app')!);
}

async function boot(): Promise<void> {
  const query = new URLSearchParams(location.search);
  // The help window may call no command, so it is told apart before the first one.
  if (query.get('help') === 'window') return showHelp();
  installBridge();
  installFlushHook(window);
  const root = document.documentElement;
  let info;
  try {
    info = await hostCommands.launchInfo();
  } catch (e) {
    if (query.has('help')) return showHelp();
    console.error('Fennwold: launch_info failed', e);
    return;
  }
  if (query.has('help')) {
    // Asked for from the page's address: the host's help window shows it, the reader stays.
    query.delete('help');
    const rest = query.toString();
    history.replaceState(history.state, '', location.pathname + (rest ? '?' + rest : '') + location.hash);
    hostCommands.openHelp().catch((e) => console.error('Fennwold: the host could not show the help window', e));
  }
  const host = hostName(info.platform);
  root.setAttribute('data-host', host);
  const app = document.getElementById('app');
  if (app && !app.textContent) app.textContent = 'Fennwold';
  if (!info.selfTest || !violations) return;
  // No app root, reader screen or review mode is mounted yet, so nothing sets the reader's state
  // attributes on the root and there is no chapter, exercise, code cell or review panel to work.
  await startSelfTest({
    win: window,
    info,
    host,
    commands: hostCommands,
    violations,
    firstScriptAtMs,
    appRoot: false,
    readerScreen: false,
    pythonInPage: false,
    reviewMode: false,
  });
}

void boot();
