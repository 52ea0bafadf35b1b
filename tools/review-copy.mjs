#!/usr/bin/env node
// Makes a review copy's folder from a compiled book: the book's files and review/record.json,
// the record written from a small source record with the book it is about filled in from the
// compiled manifest (id, title, version, language), ready for tools/pack-fenn.mjs:
//
//   node tools/review-copy.mjs <compiled book folder> <source record.json> <output folder>
//
// Every chapter the record names must be one of the book's; the output folder is replaced.
import {
  cpSync,
  mkdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

/** The record of a review copy: the source record with the book's identity from its manifest. */
export function reviewRecord(manifest, source) {
  if (source?.format !== "fenn-review-record")
    throw new Error('the source record is not a "fenn-review-record"');
  const chapters = new Set(manifest.chapters.map((c) => c.id));
  for (const [i, chapter] of (source.chapters ?? []).entries())
    if (!chapters.has(chapter.id))
      throw new Error(
        `chapters[${i}] names "${chapter.id}", which the book does not have`,
      );
  for (const [i, comment] of (source.comments ?? []).entries())
    if (comment.chapter !== "_book" && !chapters.has(comment.chapter))
      throw new Error(
        `comments[${i}] is on "${comment.chapter}", which the book does not have`,
      );
  const { format, formatVersion, ...rest } = source;
  const book = {
    id: manifest.id,
    title: manifest.title,
    version: manifest.version,
    language: manifest.language,
  };
  return { format, formatVersion, book, ...rest };
}

async function main([bookFolder, sourcePath, out]) {
  if (!bookFolder || !sourcePath || !out) {
    process.stderr.write(
      "usage: node tools/review-copy.mjs <compiled book folder> <source record.json> <output folder>\n",
    );
    return 2;
  }
  const manifest = JSON.parse(
    readFileSync(join(bookFolder, "manifest.json"), "utf8"),
  );
  const record = reviewRecord(
    manifest,
    JSON.parse(readFileSync(sourcePath, "utf8")),
  );
  rmSync(out, { recursive: true, force: true });
  cpSync(bookFolder, out, { recursive: true });
  mkdirSync(join(out, "review"), { recursive: true });
  writeFileSync(
    join(out, "review", "record.json"),
    `${JSON.stringify(record, null, 2)}\n`,
  );
  return 0;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  try {
    process.exitCode = await main(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`review-copy: ${error.message}\n`);
    process.exitCode = 1;
  }
}
