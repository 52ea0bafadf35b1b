// The learner database worker on its real road, in headless Chromium: the page opener on
// the SQLite WebAssembly worker with its pool of origin-private file handles, served from
// 127.0.0.1 (a secure context, as the browser build needs).
// node records/browser/run-chromium.mjs [--json FILE]   (from web/)
// The report lists the tests passed, failed (with why) and skipped (with why); the run is
// skipped as a whole, saying so, only when Chromium cannot start here.
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { build } from 'vite';

const here = dirname(fileURLToPath(import.meta.url));
const jsonAt = process.argv.indexOf('--json');
const reportFile = jsonAt > 0 ? resolve(process.argv[jsonAt + 1]) : undefined;
const outDir = join(here, '..', '..', 'node_modules', '.cache', 'fenn-worker-road');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };

/** The first Chromium found: FENN_CHROMIUM, then Debian's and other usual places. */
function chromiumPath() {
  const candidates = [process.env.FENN_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  return candidates.find((p) => p && existsSync(p));
}

/** Serves the built page folder on 127.0.0.1 at a free port. */
function serve(root) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(root, path);
    if (!file.startsWith(root) || !existsSync(file) || file === root) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const show = (v) => JSON.stringify(v);

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.roadReady === 'true', { timeout: 20_000 });
  return page;
}

/** Each test: a name and a run over the browser and the page's address. */
const TESTS = [
  [
    'sqlite-opfs is kept over a reload',
    async (browser, url) => {
      const page = await openPage(browser, url);
      let r = await page.evaluate(() => window.fennRoad.open('reload'));
      check(r.dataStore === 'sqlite-opfs' && same(r.states, ['sqlite-opfs']), `opened as ${show(r)}`);
      await page.evaluate(() => window.fennRoad.addAttempt(1000));
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.roadReady === 'true');
      r = await page.evaluate(() => window.fennRoad.open('reload'));
      check(r.dataStore === 'sqlite-opfs', `reopened as ${show(r)}`);
      const stamps = await page.evaluate(() => window.fennRoad.stamps());
      check(same(stamps, [1000]), `after the reload the store holds ${show(stamps)}`);
      await page.close();
    },
  ],
  [
    'a second tab is busy until the first closes, then opens on the same file',
    async (browser, url) => {
      const first = await openPage(browser, url);
      const a = await first.evaluate(() => window.fennRoad.open('shared'));
      check(a.dataStore === 'sqlite-opfs', `the first tab opened as ${show(a)}`);
      await first.evaluate(() => window.fennRoad.addAttempt(2000));
      const second = await openPage(browser, url);
      const b = await second.evaluate(() => window.fennRoad.open('shared'));
      check(b.dataStore === 'busy' && same(b.states, ['busy']), `the second tab began as ${show(b)}`);
      // Still busy a while later: the first tab holds the profile as long as it is open.
      await new Promise((r) => setTimeout(r, 1500));
      const still = await second.evaluate(() => window.fennRoad.waitOpen(0));
      check(still.dataStore === 'busy', `the second tab became ${show(still)} while the first was open`);
      await first.close();
      const after = await second.evaluate(() => window.fennRoad.waitOpen(15_000));
      check(
        after.dataStore === 'sqlite-opfs' && same(after.states, ['busy', 'sqlite-opfs']),
        `after the first tab closed the second is ${show(after)}`,
      );
      const stamps = await second.evaluate(() => window.fennRoad.stamps());
      check(same(stamps, [2000]), `the second tab reads ${show(stamps)}`);
      await second.close();
    },
  ],
  [
    'the worker refuses a second open',
    async (browser, url) => {
      const page = await openPage(browser, url);
      const target = { filename: '/profiles/twice.sqlite3', directory: '.fennwold-refusals' };
      const answers = await page.evaluate((t) => window.fennRoad.openTwice(t, t), target);
      check(
        same(answers, ['ok', 'The learner database is already open in this worker']),
        `the two opens answered ${show(answers)}`,
      );
      await page.close();
    },
  ],
  [
    'the worker refuses a file in another directory than its pool',
    async (browser, url) => {
      const page = await openPage(browser, url);
      const answers = await page.evaluate(() =>
        window.fennRoad.openTwice(
          { filename: '/profiles/a.sqlite3', directory: '.pool-a' },
          { filename: '/profiles/b.sqlite3', directory: '.pool-b' },
        ),
      );
      check(
        same(answers, [
          'ok',
          'ok',
          `This worker's database pool is in ".pool-a"; it cannot open a file in ".pool-b". Use one directory per worker.`,
        ]),
        `the opens answered ${show(answers)}`,
      );
      await page.close();
    },
  ],
];

async function main() {
  const report = { passed: [], failed: [], skipped: [] };
  const finish = () => {
    if (reportFile) writeFileSync(reportFile, JSON.stringify(report, null, 2));
    for (const name of report.passed) console.log(`ok      ${name}`);
    for (const [name, why] of report.failed) console.log(`FAILED  ${name}: ${why}`);
    for (const [name, why] of report.skipped) console.log(`skipped ${name}: ${why}`);
    console.log(`${report.passed.length} passed, ${report.failed.length} failed, ${report.skipped.length} skipped`);
    process.exitCode = report.failed.length > 0 ? 1 : 0;
  };

  await build({
    configFile: false,
    root: here,
    base: './',
    logLevel: 'warn',
    worker: { format: 'es' },
    build: {
      outDir,
      emptyOutDir: true,
      target: 'es2022',
      modulePreload: false,
      assetsInlineLimit: 0,
      rollupOptions: { input: join(here, 'worker-road.html') },
    },
  });

  const executablePath = chromiumPath();
  const profile = mkdtempSync(join(tmpdir(), 'fenn-chromium-'));
  let browser;
  try {
    if (!executablePath) throw new Error("no Chromium found (install Debian's chromium or set FENN_CHROMIUM)");
    browser = await puppeteer.launch({
      executablePath,
      headless: true,
      userDataDir: profile,
      // Chromium's sandbox refuses to run as root, as CI containers do.
      args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run'],
      timeout: 60_000,
    });
  } catch (error) {
    const reason = `Chromium could not start: ${String(error?.message ?? error).split('\n')[0]}`;
    for (const [name] of TESTS) report.skipped.push([name, reason]);
    rmSync(profile, { recursive: true, force: true });
    return finish();
  }
  const server = await serve(outDir);
  const url = `http://127.0.0.1:${server.address().port}/worker-road.html`;
  try {
    for (const [name, run] of TESTS) {
      try {
        await run(browser, url);
        report.passed.push(name);
      } catch (error) {
        report.failed.push([name, String(error?.message ?? error)]);
      }
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  finish();
}

await main();
