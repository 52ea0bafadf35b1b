#!/usr/bin/env node
// Measures how long the package reader takes to open a large package, beside the
// time Info-ZIP's `unzip -t` plus `sha256sum` take over the same file on the same
// machine. Not a test: it prints its numbers and the ratio.
//
//   node tools/bench-package.mjs [--runs N] [--keep FILE]
//
// The package is made here: about 100 MB on disk, 2,000 entries (chapters, text data
// that deflates, and incompressible images that are stored), with a checksum list.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { packageFiles, zipFiles } from './pack-fenn.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, '../web');
const require = createRequire(join(web, 'package.json'));

function parseArgs(argv) {
  const options = { runs: 3, keep: undefined };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') options.runs = Math.max(1, Number(argv[++i]) || 1);
    else if (argv[i] === '--keep') options.keep = argv[++i];
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  return options;
}

/** A seeded generator, so every run measures the same package. */
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (t ^ (t >>> 14)) >>> 0;
  };
}

const WORDS = 'speed distance time average velocity runner metre second track lap minute graph slope rate change'.split(' ');

function bookFiles() {
  const next = generator(42);
  const enc = new TextEncoder();
  const files = new Map();
  const chapters = [];
  const CHAPTERS = 20;
  for (let c = 1; c <= CHAPTERS; c++) {
    const id = `ch${String(c).padStart(2, '0')}`;
    chapters.push({ content: `content/${id}.json`, title: `Chapter ${c}`, id, number: c });
    const children = [];
    for (let p = 0; p < 200; p++) {
      const words = Array.from({ length: 40 }, () => WORDS[next() % WORDS.length]).join(' ');
      children.push({ type: 'paragraph', children: [{ type: 'text', value: words }] });
    }
    files.set(`content/${id}.json`, enc.encode(JSON.stringify({ file: `chapters/${id}.md`, children })));
  }
  files.set(
    'manifest.json',
    enc.encode(
      JSON.stringify({
        format: 'fenn-manifest',
        formatVersion: 1,
        id: 'bench',
        title: 'Benchmark book',
        version: '1.0.0',
        capabilities: { required: ['math@1'], optional: [] },
        chapters,
      }),
    ),
  );
  files.set('graph.json', enc.encode(JSON.stringify({ concepts: { speed: { title: 'Speed' } } })));
  // 990 text data files that deflate about four to one ...
  for (let i = 0; i < 990; i++) {
    let text = 'runner,distance_m,time_s';
    while (text.length < 100000) text += `\n${WORDS[next() % WORDS.length]}${next() % 1000},${next() % 10000},${next() % 3600}`;
    files.set(`data/runs-${i}.csv`, enc.encode(text));
  }
  // ... and 988 images of random bytes, which are stored.
  for (let i = 0; i < 988; i++) {
    const bytes = new Uint8Array(72000);
    for (let k = 0; k < bytes.length; k += 4) {
      const v = next();
      bytes[k] = v;
      bytes[k + 1] = v >>> 8;
      bytes[k + 2] = v >>> 16;
      bytes[k + 3] = v >>> 24;
    }
    files.set(`assets/img-${i}.png`, bytes);
  }
  return files;
}

/** Bundles the reader from its TypeScript sources into one module for plain node. */
async function loadReader(dir) {
  const esbuild = require('esbuild');
  const out = join(dir, 'reader.mjs');
  await esbuild.build({
    entryPoints: [join(web, 'reader/package/open.ts')],
    bundle: true,
    platform: 'node',
    format: 'esm',
    target: 'node20',
    outfile: out,
    logLevel: 'silent',
    absWorkingDir: web,
  });
  return import(pathToFileURL(out).href);
}

function seconds(ms) {
  return (ms / 1000).toFixed(3);
}

function timed(fn) {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const dir = mkdtempSync(join(tmpdir(), 'fenn-bench-'));
  try {
    const file = options.keep ? resolve(options.keep) : join(dir, 'bench.fenn');
    const files = packageFiles(bookFiles());
    const bytes = zipFiles(files);
    writeFileSync(file, bytes);
    const { readBookPackage } = await loadReader(dir);

    const reader = [];
    const tools = [];
    for (let run = 0; run < options.runs; run++) {
      let result;
      const start = performance.now();
      const data = new Uint8Array(readFileSync(file));
      result = await readBookPackage(data, 'bench.fenn');
      reader.push(performance.now() - start);
      if (!result.ok) throw new Error(`the benchmark package was refused: ${result.refusal.detail}`);
      if (result.opened.origin.verification.status !== 'unsigned') {
        throw new Error(`unexpected verification ${result.opened.origin.verification.status}`);
      }
      const unzip = timed(() => execFileSync('unzip', ['-tqq', file]));
      const sha = timed(() => execFileSync('sha256sum', [file]));
      tools.push(unzip + sha);
    }
    const best = (list) => Math.min(...list);
    const ratio = best(reader) / best(tools);
    console.log(`package: ${(bytes.length / 1048576).toFixed(1)} MB, ${files.size} entries`);
    console.log(`reader (read file + readBookPackage), best of ${options.runs}: ${seconds(best(reader))} s`);
    console.log(`unzip -t + sha256sum, best of ${options.runs}:            ${seconds(best(tools))} s`);
    console.log(`ratio: ${ratio.toFixed(2)}x (target: within 2x)`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((err) => {
  process.stderr.write(`bench-package: ${err instanceof Error ? err.message : String(err)}\n`);
  process.exit(1);
});
