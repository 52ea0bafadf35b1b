// The editorial benchmark, each measure beside its anchor in the same run, contenders taking turns:
// 1. two versions of a 300-block chapter compared: the unit diff alone, and compiling both texts
//    then the unit diff (what the compare dialog waits for past Git), beside `git diff --no-index`
//    of the two texts;
// 2. a chapter's history (its 500 versions in a repository of 5,000, with the approvals and named
//    versions looked up) through the program's own Git, beside `git log --follow` on the file; and
//    its walk alone (the chapter's versions and the commits that mark them, in one walk) beside
//    `git log` of the file.
// Arguments: [RUNS] [path of the native git_requests tool].
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { compileChapter } from '../source/chapter';
import { nodeBookFs } from '../source/node-book-fs';
import { history } from './history-ops';
import { nativeGit } from './native-git-testing';
import { unitDiff } from './unit-diff';

const args = process.argv.slice(2);
const RUNS = Number(args[0] ?? process.env.FENN_BENCH_RUNS ?? 9);
// Run from web/: the developer build's tool unless another is named.
process.env.FENN_GIT_REQUESTS =
  args[1] ?? process.env.FENN_GIT_REQUESTS ?? resolve('../build/app/history/git_requests');
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (n: number) => `${n.toFixed(1)} ms`;
const work = mkdtempSync(join(tmpdir(), 'fenn-editorial-bench-'));

const WORDS = 'the runner keeps a steady speed and covers distance in time while the clock counts every second'.split(
  ' ',
);
const sentence = (n: number, length = 14) =>
  Array.from({ length }, (_, i) => WORDS[(n * 7 + i * 3) % WORDS.length]).join(' ');

/** A chapter of 300 blocks: headings, paragraphs, display formulas, lists and code. */
function chapterText(edit: boolean): string {
  const blocks: string[] = ['# A long chapter'];
  for (let i = 1; blocks.length < 300; i++) {
    const kind = i % 20 === 0 ? 'heading' : i % 9 === 0 ? 'math' : i % 13 === 0 ? 'list' : i % 17 === 0 ? 'code' : 'p';
    if (kind === 'heading') blocks.push(`## Part ${i / 20}`);
    else if (kind === 'math') blocks.push(`$$\nv_{${i}} = \\frac{d_{${i}}}{t_{${i}}}\n$$`);
    else if (kind === 'list') blocks.push(`- ${sentence(i, 6)}\n- ${sentence(i + 1, 6)}\n- ${sentence(i + 2, 6)}`);
    else if (kind === 'code') blocks.push('```python\n' + `speed_${i} = ${i} / 4\n` + '```');
    else blocks.push(`Paragraph ${i}: ${sentence(i)}. ${sentence(i + 5, 10)}.`);
  }
  if (!edit) return `${blocks.join('\n\n')}\n`;
  // The newer version: 20 paragraphs reworded, 4 blocks moved, 3 split, 3 removed and 3 added.
  const out = [...blocks];
  for (let i = 5; i < 300 && i < 5 + 20 * 14; i += 14)
    if (out[i].startsWith('Paragraph')) out[i] = out[i].replace('steady', 'even');
  for (const i of [40, 80, 120, 160]) out.push(...out.splice(i, 1));
  for (const i of [200, 220, 240]) if (out[i].startsWith('Paragraph')) out[i] = out[i].replace('. ', '.\n\n');
  out.splice(250, 3);
  out.splice(30, 0, `A new paragraph: ${sentence(999)}.`, `Another one: ${sentence(998)}.`, `$$\nE = m c^2\n$$`);
  return `${out.join('\n\n')}\n`;
}

async function compareBench() {
  const before = chapterText(false);
  const after = chapterText(true);
  const a = join(work, 'before.md');
  const b = join(work, 'after.md');
  writeFileSync(a, before);
  writeFileSync(b, after);
  const compiledBefore = compileChapter(before, 'chapters/long.md').chapter;
  const compiledAfter = compileChapter(after, 'chapters/long.md').chapter;
  const blocks = compiledBefore.children.length;
  const times = { diff: [] as number[], whole: [] as number[], git: [] as number[] };
  let counts = unitDiff(compiledBefore, compiledAfter).counts;
  let patchLines = 0;
  for (let run = 0; run < RUNS; run++) {
    let t = performance.now();
    counts = unitDiff(compiledBefore, compiledAfter).counts;
    times.diff.push(performance.now() - t);
    t = performance.now();
    unitDiff(compileChapter(before, 'chapters/long.md').chapter, compileChapter(after, 'chapters/long.md').chapter);
    times.whole.push(performance.now() - t);
    t = performance.now();
    const patch = spawnSync('git', ['diff', '--no-index', '--no-color', a, b], { encoding: 'utf8' }).stdout;
    times.git.push(performance.now() - t);
    patchLines = patch.split('\n').length;
  }
  const git = median(times.git);
  console.log(
    `Two versions of a chapter of ${blocks} top-level blocks (${counts.changed} changed, ${counts.added} added, ${counts.removed} removed; git's patch ${patchLines} lines), median of ${RUNS}:`,
  );
  console.log(
    `  unitDiff alone:                       ${ms(median(times.diff))}  (${(median(times.diff) / git).toFixed(2)}x)`,
  );
  console.log(
    `  compile both texts, then unitDiff:    ${ms(median(times.whole))}  (${(median(times.whole) / git).toFixed(2)}x)`,
  );
  console.log(`  anchor, git diff --no-index:          ${ms(git)}`);
}

/** A book repository of 5,000 commits: one of 50 chapters edited in each, the watched one in every tenth. */
function historyRepository(): string {
  const repo = join(work, 'repo');
  mkdirSync(repo);
  execFileSync('git', ['init', '-q', '-b', 'main', repo]);
  const out: string[] = [];
  let stamp = 1700000000;
  const blob = (text: string) => `data ${Buffer.byteLength(text)}\n${text}\n`;
  const commit = (n: number, files: [string, string][], message = `change ${n}`) => {
    stamp += 60;
    out.push('commit refs/heads/main\n');
    out.push(`author Ada <ada@example.org> ${stamp} +0000\ncommitter Ada <ada@example.org> ${stamp} +0000\n`);
    out.push(blob(message));
    for (const [path, text] of files) out.push(`M 100644 inline ${path}\n${blob(text)}`);
  };
  const first: [string, string][] = [
    [
      'book.yml',
      'id: org.example.bench\ntitle: Bench\nversion: 1.0.0\nspec: "1.0"\nlanguage: en\nauthors: [Ada]\napprovers: [Ada]\ncapabilities:\n  required: []\n  optional: []\n',
    ],
    ['graph.yml', 'concepts: {}\n'],
    ['chapters/watched.md', '# Watched\n\nThe first text.\n'],
  ];
  for (let i = 0; i < 50; i++)
    first.push([`chapters/ch-${String(i).padStart(2, '0')}.md`, `# Chapter ${i}\n\nText.\n`]);
  commit(0, first);
  for (let n = 1; n < 5000; n++) {
    const files: [string, string][] = [
      [`chapters/ch-${String(n % 50).padStart(2, '0')}.md`, `# Chapter ${n % 50}\n\nChange ${n}.\n`],
    ];
    if (n % 10 === 0) files.push(['chapters/watched.md', `# Watched\n\nChange ${n}.\n`]);
    commit(
      n,
      files,
      n % 1000 === 0 ? `change ${n}\n\nFenn-Version: draft ${n / 1000}\nFenn-Book: org.example.bench\n` : `change ${n}`,
    );
  }
  execFileSync('git', ['fast-import', '--quiet'], { cwd: repo, input: out.join('') });
  execFileSync('git', ['checkout', '-q', '-f', 'main'], { cwd: repo });
  return repo;
}

async function historyBench() {
  const repo = historyRepository();
  const native = nativeGit(repo);
  const { markedLog } = native.git;
  if (!markedLog) throw new Error("the program's own Git reads a chapter's versions and marks in one walk");
  const context = { dir: repo, git: native.git, fs: nodeBookFs(repo) };
  const times = {
    ours: [] as number[],
    git: [] as number[],
    walk: [] as number[],
    gitLog: [] as number[],
  };
  let versions = 0;
  let named = 0;
  let lines = 0;
  try {
    await history(context, 'watched');
    for (let run = 0; run < RUNS; run++) {
      let t = performance.now();
      const got = await history(context, 'watched');
      times.ours.push(performance.now() - t);
      versions = got.versions.length;
      named = got.versions.filter((v) => v.markers.some((m) => m.kind === 'named')).length;
      t = performance.now();
      const log = execFileSync(
        'git',
        ['log', '--follow', '--format=%H%x00%h%x00%an%x00%aI%x00%s', '--', 'chapters/watched.md'],
        {
          cwd: repo,
          encoding: 'utf8',
          maxBuffer: 1 << 26,
        },
      );
      times.git.push(performance.now() - t);
      lines = log.trim().split('\n').length;
      // The history's walk on its own, beside git's log of the file without following renames.
      t = performance.now();
      await markedLog(repo, 'chapters/watched.md', 'Fenn-');
      times.walk.push(performance.now() - t);
      t = performance.now();
      execFileSync('git', ['log', '--format=%H%x00%h%x00%an%x00%aI%x00%s', '--', 'chapters/watched.md'], {
        cwd: repo,
        maxBuffer: 1 << 26,
      });
      times.gitLog.push(performance.now() - t);
    }
  } finally {
    native.close();
  }
  const git = median(times.git);
  console.log(
    `A chapter's history in a repository of 5,000 versions (${versions} versions of the chapter, ${named} named; git lists ${lines}), median of ${RUNS}:`,
  );
  console.log(
    `  history (program's own Git):          ${ms(median(times.ours))}  (${(median(times.ours) / git).toFixed(2)}x)`,
  );
  console.log(`  anchor, git log --follow:             ${ms(git)}`);
  const gitLog = median(times.gitLog);
  console.log(
    `  of it, the walk (versions and marks): ${ms(median(times.walk))}  (${(median(times.walk) / gitLog).toFixed(2)}x git log)`,
  );
  console.log(`  git log of the file (no --follow):    ${ms(gitLog)}`);
}

try {
  await compareBench();
  await historyBench();
} finally {
  rmSync(work, { recursive: true, force: true });
}
