// Prints the answer-checking benchmark; a check slower than its target fails the run.
//   cd web && npm run bench:answers
import { report, runBench } from './bench';

const rows = runBench();
console.log(report(rows));
if (rows.some((r) => r.targetMicroseconds !== undefined && r.microseconds > r.targetMicroseconds)) process.exitCode = 1;
