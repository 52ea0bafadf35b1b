// Writes a reviewer's file with the review mode's own writer, for the end-to-end tests:
// node tools/run-ts.mjs review-mode/write-reviewer-file-main.ts OUT REVIEW_JSON
// REVIEW_JSON is the review as the writer takes it; OUT receives the file's text.
import { writeFileSync } from 'node:fs';
import { readReviewerFile, writeReviewerFile } from '../editorial/reviewer-file';

const [out, json] = process.argv.slice(3);
const read = readReviewerFile(JSON.parse(json));
if (!read.ok) {
  process.stderr.write(`${JSON.stringify(read.problems)}\n`);
  process.exit(1);
}
writeFileSync(out, writeReviewerFile(read.value));
