#!/usr/bin/env node
// Times the command-line check of the sample book with its code exercises graded in Python,
// beside its anchor in the same run, the same check without Python:
//
//   node tools/bench-check-python.mjs [rounds]
//
// Each round runs, in turn, the check without Python (the anchor), with Python whose workers
// start from the start-up image (made before the first round), and with every worker starting
// Python fresh; it prints the medians and the load average.
import { spawnSync } from "node:child_process";
import { loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const rounds = Number(process.argv[2] ?? 3);
const tool = join(root, "tools", "check-book.mjs");
const book = join(root, "samples", "first-steps");

const contenders = [
  { name: "check without Python (anchor)", args: ["--no-python"], env: {} },
  { name: "check with Python, workers from the image", args: [], env: {} },
  {
    name: "check with Python, every worker started fresh",
    args: [],
    env: { FENN_PYTHON_IMAGES: "off" },
  },
];

function timed({ args, env }) {
  const started = performance.now();
  const run = spawnSync(process.execPath, [tool, book, ...args], {
    env: { ...process.env, ...env },
    encoding: "utf8",
  });
  if (run.status !== 0)
    throw new Error(
      `check-book ${args.join(" ")} exited ${run.status}:\n${run.stdout}${run.stderr}`,
    );
  return performance.now() - started;
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

timed(contenders[1]); // makes the image if this build has none, and warms the file cache
const times = contenders.map(() => []);
const loads = [];
for (let round = 0; round < rounds; round++) {
  contenders.forEach((contender, index) => times[index].push(timed(contender)));
  loads.push(loadavg()[0]);
}
const anchor = median(times[0]);
console.log(
  `medians of ${rounds}, load average ${median(loads).toFixed(1)} on ${navigator.hardwareConcurrency} cores`,
);
contenders.forEach((contender, index) => {
  const ms = median(times[index]);
  console.log(
    `${contender.name}: ${(ms / 1000).toFixed(1)} s, ${(ms / anchor).toFixed(2)}x the anchor`,
  );
});
