// Entry of the page. It marks when the page's first script ran, connects the command channel
// and, in a self-test run, reports the page's checks to the program.
import '../styles/main.css';
import { firstScriptAtMs } from './first-script';
import { openPackage } from '../reader/package/opener';
import { bootReport } from '../selftest/boot-check';
import { installBridge } from './bridge';
import { hostCommands } from './host/commands';
import { hostName } from './host/hosts';

async function boot(): Promise<void> {
  installBridge();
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
  if (!info.selfTest) return;
  let report: unknown;
  try {
    report = await bootReport({
      win: window,
      launch: () => hostCommands.launchInfo(),
      readPackage: (path) => hostCommands.readHandedFile(path),
      openBook: (bytes, name) => openPackage(bytes, name),
      host,
      firstScriptAtMs,
    });
  } catch (e) {
    report = { ok: false, error: 'the self-test itself failed: ' + (e instanceof Error ? e.message : String(e)) };
  }
  await hostCommands.selfTestReport(report);
}

void boot();
