// Screenshots of the structured answer fields and the plane in headless Chromium, light and dark,
// narrow and wide, into docs/screenshots/ (node tools/figure-shots.mjs, from web/).
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { build } from 'vite';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..');
const out = join(web, 'node_modules', '.cache', 'figure-shots');
const shots = join(web, '..', 'docs', 'screenshots');
const chaptersDir = join(web, '..', 'samples', 'first-steps', 'chapters');
const chapters = Object.fromEntries(
  readdirSync(chaptersDir)
    .filter((f) => f.endsWith('.md'))
    .map((f) => [f, readFileSync(join(chaptersDir, f), 'utf8')]),
);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

await build({
  root: join(here, 'figure-shots'),
  base: './',
  logLevel: 'warn',
  build: { outDir: out, emptyOutDir: true },
});
const server = createServer((req, res) => {
  const file = join(out, normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(out) || !existsSync(file)) return void res.writeHead(404).end();
  res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const browser = await puppeteer.launch({
  executablePath: process.env.FENN_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox'],
});
mkdirSync(shots, { recursive: true });
try {
  const sets = (process.env.FENN_SHOT_SETS ?? 'fields,figures,plot').split(',');
  const looks = [
    ['light', 1100, 'light-wide'],
    ['dark', 1100, 'dark-wide'],
    ['light', 400, 'light-narrow'],
    ['dark', 400, 'dark-narrow'],
  ];
  for (const [set, [theme, width, look]] of sets.flatMap((set) => looks.map((l) => [set, l]))) {
    const name = `${set}-${look}`;
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error(`${name}: ${e.message}`));
    await page.setViewport({ width, height: 900 });
    await page.evaluateOnNewDocument((texts) => {
      globalThis.fennShotChapters = texts;
    }, chapters);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: theme }]);
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?theme=${theme}&set=${set}`);
    await page.waitForFunction(() => document.documentElement.dataset.shotReady === 'true');
    // The keyboard focus ring is part of what is looked at: on the plane's marker, or the line's.
    await page.evaluate(() =>
      document
        .querySelector('[data-handle="answer"], [data-drag="position"], .fenn-plot-marker, .fenn-graph [data-toggle]')
        .focus(),
    );
    await page.keyboard.press('ArrowRight');
    await new Promise((r) => setTimeout(r, 300));
    await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
    await page.close();
    console.log(`docs/screenshots/${name}.png`);
  }
} finally {
  await browser.close();
  server.close();
}
