#!/usr/bin/env node
// Measures how long the package reader takes to open a large package in Node, beside
// `unzip -p FILE | sha256sum`, which does the same work with native tools (inflate
// every entry, hash all of it), and `unzip -t` plus `sha256sum` of the file as a
// second line. Each run of each contender is a fresh process; the contenders take
// turns within a round, and the figures are medians over the rounds. Not a test: it
// prints its numbers and the ratio.
//
//   node tools/bench-package.mjs [--runs N] [--keep FILE] [--window PROGRAM] [--small]
//
// --small makes a book of about 1 MB instead, so a test can run the whole tool quickly.
//
// With --window (the built program, build/app/fennwold), each round also runs the
// program's self-test on the package in its real WebKitGTK window (under an Xvfb of
// its own when there is no display): the page reads the file through the host layer
// and opens it with the same reader in JavaScriptCore. Its "book-read" check is the
// opening; "package-read" is handing the bytes to the page. The program runs twice a round: as
// built (the file handed to the web process to map) and as a copy without its web process
// extension beside it (the bytes in the scheme's answer, the way they crossed before).
//
// The package is made here: about 100 MB on disk, 2,000 entries (chapters, text data
// that deflates, and incompressible images that are stored), with a checksum list.
import { execFileSync, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { packageFiles, zipFiles } from "./pack-fenn.mjs";
import { startXvfb } from "./xvfb.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../web");
const require = createRequire(join(web, "package.json"));

function parseArgs(argv) {
  const options = { runs: 7, keep: undefined, window: undefined, small: false };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--runs")
      options.runs = Math.max(1, Number(argv[++i]) || 1);
    else if (argv[i] === "--keep") options.keep = argv[++i];
    else if (argv[i] === "--window") options.window = resolve(argv[++i]);
    else if (argv[i] === "--small") options.small = true;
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

const WORDS =
  "speed distance time average velocity runner metre second track lap minute graph slope rate change".split(
    " ",
  );

/** How many of each kind of entry the full and the small book hold. */
const SIZES = {
  full: { chapters: 20, data: 990, images: 988 },
  small: { chapters: 2, data: 8, images: 8 },
};

function bookFiles(size) {
  const next = generator(42);
  const enc = new TextEncoder();
  const files = new Map();
  const chapters = [];
  for (let c = 1; c <= size.chapters; c++) {
    const id = `ch${String(c).padStart(2, "0")}`;
    chapters.push({
      content: `content/${id}.json`,
      title: `Chapter ${c}`,
      id,
      number: c,
    });
    // The chapter opens with its heading, as a compiled chapter does: the window's self-test
    // waits for the shown chapter's heading before it goes on.
    const children = [
      {
        type: "heading",
        depth: 1,
        children: [{ type: "text", value: `Chapter ${c}` }],
      },
    ];
    for (let p = 0; p < 200; p++) {
      const words = Array.from(
        { length: 40 },
        () => WORDS[next() % WORDS.length],
      ).join(" ");
      children.push({
        type: "paragraph",
        children: [{ type: "text", value: words }],
      });
    }
    files.set(
      `content/${id}.json`,
      enc.encode(JSON.stringify({ file: `chapters/${id}.md`, children })),
    );
  }
  files.set(
    "manifest.json",
    enc.encode(
      JSON.stringify({
        format: "fenn-manifest",
        formatVersion: 1,
        id: "bench",
        title: "Benchmark book",
        version: "1.0.0",
        capabilities: { required: ["math@1"], optional: [] },
        chapters,
      }),
    ),
  );
  files.set(
    "graph.json",
    enc.encode(JSON.stringify({ concepts: { speed: { title: "Speed" } } })),
  );
  // Text data files of 100 kB that deflate about four to one ...
  for (let i = 0; i < size.data; i++) {
    let text = "runner,distance_m,time_s";
    while (text.length < 100000)
      text += `\n${WORDS[next() % WORDS.length]}${next() % 1000},${next() % 10000},${next() % 3600}`;
    files.set(`data/runs-${i}.csv`, enc.encode(text));
  }
  // ... and images of random bytes, which are stored.
  for (let i = 0; i < size.images; i++) {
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

/** Bundles the reader and both Node inflaters from their TypeScript sources for plain node. */
async function bundleReader(dir) {
  const esbuild = require("esbuild");
  const entry = join(dir, "entry.ts");
  writeFileSync(
    entry,
    [
      `export { readBookPackage } from ${JSON.stringify(join(web, "reader/package/open.ts"))};`,
      `export { platformInflater } from ${JSON.stringify(join(web, "reader/package/inflate.ts"))};`,
      `export { NODE_OPEN_OPTIONS } from ${JSON.stringify(join(web, "reader/package/node-platform.ts"))};`,
    ].join("\n"),
  );
  const out = join(dir, "reader.mjs");
  await esbuild.build({
    entryPoints: [entry],
    bundle: true,
    platform: "node",
    format: "esm",
    target: "node20",
    outfile: out,
    logLevel: "silent",
    absWorkingDir: web,
  });
  return out;
}

/**
 * This process's peak resident memory in bytes. Not `resourceUsage().maxRSS`: Linux
 * carries that over an exec, so a child would report its parent's peak.
 */
function peakResident() {
  const line = readFileSync("/proc/self/status", "utf8").match(
    /^VmHWM:\s+(\d+) kB/m,
  );
  if (!line) throw new Error("no VmHWM in /proc/self/status");
  return Number(line[1]) * 1024;
}

/**
 * One opening in this process (run as a child): reads the file as it is, opens it and
 * prints the time and how far the resident memory rose above where it stood before.
 */
async function child(bundle, file, platform) {
  const reader = await import(pathToFileURL(bundle).href);
  const options = platform === "node" ? reader.NODE_OPEN_OPTIONS : {};
  const before = process.memoryUsage().rss;
  const start = performance.now();
  const buffer = readFileSync(file);
  const result = await reader.readBookPackage(
    new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.length),
    "bench.fenn",
    options,
  );
  const ms = performance.now() - start;
  if (!result.ok)
    throw new Error(
      `the benchmark package was refused: ${result.refusal.detail}`,
    );
  if (result.opened.origin.verification.status !== "unsigned") {
    throw new Error(
      `unexpected verification ${result.opened.origin.verification.status}`,
    );
  }
  process.stdout.write(JSON.stringify({ ms, rise: peakResident() - before }));
}

function runChild(bundle, file, platform) {
  const r = spawnSync(
    process.execPath,
    [fileURLToPath(import.meta.url), "--child", bundle, file, platform],
    {
      encoding: "utf8",
    },
  );
  if (r.status !== 0) throw new Error(`the reader's run failed: ${r.stderr}`);
  return JSON.parse(r.stdout);
}

function timedShell(command) {
  const start = performance.now();
  execFileSync("sh", ["-c", command], {
    stdio: ["ignore", "ignore", "inherit"],
  });
  return performance.now() - start;
}

/** One self-test of the package in the real window: the page's reading and opening times. */
function windowRun(program, file, display, data) {
  const r = spawnSync(
    program,
    ["--self-test", file, "--self-test-timeout", "900"],
    {
      env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: data },
      encoding: "utf8",
      timeout: 960000,
    },
  );
  if (r.status !== 0)
    throw new Error(
      `the self-test of ${program} failed (exit ${r.status}): ${r.stdout}${r.stderr}`,
    );
  const report = JSON.parse(r.stdout).fennwoldSelfTest;
  const check = (name) => report.checks.find((c) => c.name === name);
  if (!check("book-read")?.ok)
    throw new Error(
      `the page did not open the package: ${JSON.stringify(check("book-read"))}`,
    );
  return { ms: check("book-read").ms, read: check("package-read").ms };
}

/**
 * The program as it runs without its web process extension, for the way the bytes crossed before
 * (the scheme's answer): a copy of it in a folder of its own, which has its resources but no
 * web-extensions folder beside it.
 */
function programWithoutExtension(program, dir) {
  const folder = join(dir, "bare-program");
  mkdirSync(folder);
  const copy = join(folder, basename(program));
  copyFileSync(program, copy);
  chmodSync(copy, 0o755);
  const resources = join(dirname(program), "resources");
  if (existsSync(resources)) symlinkSync(resources, join(folder, "resources"));
  return copy;
}

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const MiB = 1048576;
const seconds = (ms) => (ms / 1000).toFixed(3);

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const dir = mkdtempSync(join(tmpdir(), "fenn-bench-"));
  try {
    const file = options.keep ? resolve(options.keep) : join(dir, "bench.fenn");
    const files = packageFiles(
      bookFiles(options.small ? SIZES.small : SIZES.full),
    );
    const bytes = zipFiles(files);
    writeFileSync(file, bytes);
    const bundle = await bundleReader(dir);
    const quoted = `'${file.replace(/'/g, "'\\''")}'`;
    const contenders = [
      ["reader, Node zlib and hash", () => runChild(bundle, file, "node")],
      ["reader, page defaults", () => runChild(bundle, file, "page")],
      [
        "unzip -p | sha256sum",
        () => ({ ms: timedShell(`unzip -p ${quoted} | sha256sum`) }),
      ],
      [
        "unzip -t + sha256sum",
        () => ({
          ms: timedShell(`unzip -tqq ${quoted} && sha256sum ${quoted}`),
        }),
      ],
    ];
    let xvfb;
    if (options.window) {
      let display = process.env.DISPLAY;
      if (!display) ({ display, xvfb } = await startXvfb());
      const data = mkdtempSync(join(dir, "data-"));
      const bare = programWithoutExtension(options.window, dir);
      windowRun(options.window, file, display, data); // warm-up: the first start fills the caches
      windowRun(bare, file, display, data);
      contenders.push([
        "real window (WebKitGTK), opening",
        () => windowRun(options.window, file, display, data),
      ]);
      contenders.push([
        "the same, bytes by the scheme",
        () => windowRun(bare, file, display, data),
      ]);
    }
    const results = new Map(contenders.map(([name]) => [name, []]));
    // Page cache warm for everyone before the first timed run.
    timedShell(`cat ${quoted} > /dev/null`);
    for (let run = 0; run < options.runs; run++) {
      for (let k = 0; k < contenders.length; k++) {
        const [name, go] = contenders[(k + run) % contenders.length];
        results.get(name).push(go());
      }
    }
    xvfb?.kill();
    const anchor = median(results.get("unzip -p | sha256sum").map((r) => r.ms));
    console.log(
      `package: ${(bytes.length / MiB).toFixed(1)} MiB, ${files.size} entries; median of ${options.runs} interleaved runs`,
    );
    for (const [name, list] of results) {
      const ms = median(list.map((r) => r.ms));
      const rise =
        list[0].rise === undefined
          ? ""
          : `, peak memory rise ${(median(list.map((r) => r.rise)) / MiB).toFixed(0)} MiB`;
      const handed =
        list[0].read === undefined ? 0 : median(list.map((r) => r.read));
      const read =
        list[0].read === undefined
          ? ""
          : ` (before it, the host layer handed the page the bytes in ${seconds(handed)} s, ${(bytes.length / MiB / (handed / 1000)).toFixed(0)} MiB/s; handed + opening ${((handed + ms) / anchor).toFixed(2)}x)`;
      console.log(
        `${name.padEnd(32)} ${seconds(ms)} s  ${(ms / anchor).toFixed(2)}x${rise}${read}`,
      );
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const args = process.argv.slice(2);
const work = args[0] === "--child" ? child(args[1], args[2], args[3]) : main();
work.catch((err) => {
  process.stderr.write(
    `bench-package: ${err instanceof Error ? err.message : String(err)}\n`,
  );
  process.exit(1);
});
