// The page of the desktop end-to-end test: the real bridge and host layer of
// the reader page, reporting what reaches it through the self-test report
// command so that the test program can check it.
import { installBridge } from '../../../web/shell/bridge';
import { hostCommands } from '../../../web/shell/host/commands';
import { checkHost, type HostPackage } from '../../../web/shell/host/contract';
import { createPageHost } from '../../../web/shell/host/hosts';

const described = (p: HostPackage) => ({ name: p.name, path: p.path, size: p.bytes.length });

async function main(): Promise<void> {
  installBridge();
  const report = (result: unknown) => hostCommands.selfTestReport(result);
  // The Library menu item reports here instead of reloading the page on the library screen.
  const showLibrary = () => void report({ event: 'show-library' });
  const host = await checkHost(createPageHost(location.search, hostCommands, showLibrary));
  if (!host) {
    await report({ error: 'the page host did not keep the contract' });
    return;
  }
  let initial: unknown = null;
  try {
    const pkg = await host.initialPackage!();
    initial = pkg && described(pkg);
  } catch (e) {
    initial = { error: e instanceof Error ? e.message : String(e) };
  }
  await hostCommands.onPackagesOpened((count) => void report({ event: 'fenn://open-package', count }));
  await hostCommands.onMenuOpen(() => void report({ event: 'fenn://menu-open' }));
  host.onOpenPackages!((batch) =>
    void report({ batch: { packages: batch.packages.map(described), problems: batch.problems } }),
  );
  const info = await hostCommands.launchInfo();
  // The policy each script is served with.
  const policy = async (path: string) => (await fetch(path)).headers.get('content-security-policy');
  const policies = {
    worker: await policy('/assets/python.worker-e2e0test.js?v=2'),
    script: await policy('/assets/page-e2e0test.js'),
  };
  // A text field with the focus, for the Edit menu's items.
  const field = document.createElement('input');
  field.value = 'hello';
  document.body.append(field);
  field.focus();
  field.addEventListener('input', () => void report({ event: 'edit', value: field.value }));
  await report({ ready: true, host: host.name, initial, profile: info.profile, policies });
}

void main();
