// Prints a reviewer's file as the author's import reads it, for the end-to-end tests:
// node tools/run-ts.mjs review-mode/read-reviewer-file-main.ts FILE
// The output is one JSON line: {"ok": true, "value": ...} or {"ok": false, "problems": [...]}.
import { readFileSync } from 'node:fs';
import { readReviewerFile } from '../editorial/reviewer-file';

const [path] = process.argv.slice(3);
process.stdout.write(`${JSON.stringify(readReviewerFile(JSON.parse(readFileSync(path, 'utf8'))))}\n`);
