// The compiler benchmark: one generated chapter of about 8,000 lines that uses every own
// directive, compiled (parse, fence scan, lowering) and style-checked, beside the anchor:
// the parser alone on the same text with the own names registered as plain directives.
import { styleCheck } from '../history/style';
import { compileChapter } from './chapter';
import { bareParse, benchSection } from './bench-text';

const lines: string[] = ['# The generated chapter', ''];
for (let n = 1; lines.length < 8000; n++) lines.push(...benchSection(n));
const text = lines.join('\n');

const time = (work: () => unknown) => {
  const started = performance.now();
  work();
  return performance.now() - started;
};
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const ROUNDS = 9;
const contenders = {
  bare: () => bareParse(text),
  compile: () => compileChapter(text, 'chapters/bench.md'),
  style: () => styleCheck(text),
};
for (const work of Object.values(contenders)) work();
const times: Record<keyof typeof contenders, number[]> = { bare: [], compile: [], style: [] };
for (let round = 0; round < ROUNDS; round++) {
  for (const [name, work] of Object.entries(contenders) as [keyof typeof contenders, () => unknown][])
    times[name].push(time(work));
}
const compiled = compileChapter(text, 'chapters/bench.md');
const bare = median(times.bare);
const compile = median(times.compile);
const style = median(times.style);
console.log(
  `chapter: ${lines.length} lines, ${text.length} characters; ${compiled.diagnostics.length} diagnostics; ${ROUNDS} interleaved rounds after a warm-up`,
);
console.log('| contender | median | against the bare parse |');
console.log('|---|---|---|');
console.log(`| parser alone (anchor), own names as plain directives | ${bare.toFixed(0)} ms | 1.00× |`);
console.log(
  `| parse, fence scan and lowering | ${compile.toFixed(0)} ms | ${(compile / bare).toFixed(2)}× (target at most 1.3×) |`,
);
console.log(`| style check | ${style.toFixed(1)} ms | ${(style / bare).toFixed(3)}× (target at most 0.25×) |`);
if (compiled.diagnostics.length > 0) console.log(compiled.diagnostics.slice(0, 5));
