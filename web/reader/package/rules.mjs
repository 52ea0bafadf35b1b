// The package's path and layout rules, in plain JavaScript so that the packing tool
// (tools/pack-fenn.mjs, run by node) and the package reader share one copy.

const enc = new TextEncoder();

/** The package path rule: the first reason a path breaks it, or undefined. */
export function pathProblem(path) {
  if (path === '') return 'the path is empty';
  if (enc.encode(path).length > 1024) return 'the path is longer than 1024 bytes';
  if (path.startsWith('/')) return 'the path is absolute';
  if (path.includes('\\')) return 'the path contains a backslash';
  if (path.includes(':')) return 'the path contains a colon (drive letter or stream name)';
  if (/[\u0000-\u001f\u007f]/.test(path)) return 'the path contains a control character';
  if (path.normalize('NFC') !== path) return 'the path is not in Unicode NFC form';
  for (const segment of path.split('/')) {
    if (segment === '') return 'the path has an empty segment';
    if (segment === '.' || segment === '..') return `the path has a "${segment}" segment`;
  }
  return undefined;
}

/** A chapter's path: content/<chapter>.json, no subfolders. */
export const CHAPTER_PATH = /^content\/[^/]+\.json$/;

const SINGLE_FILES = new Set([
  'manifest.json',
  'graph.json',
  'print/book.pdf',
  'print/pages.json',
  'review/record.json',
]);

/** The package layout rule: the first reason a path is outside the layout, or undefined. */
export function layoutProblem(path) {
  if (SINGLE_FILES.has(path)) return undefined;
  if (path.startsWith('META/')) return 'META/ is written by the packager and cannot be supplied';
  if (path.startsWith('content/')) {
    return CHAPTER_PATH.test(path)
      ? undefined
      : 'content/ holds one JSON file per chapter, content/<chapter>.json, with no subfolders';
  }
  if (['graders/', 'scenes/', 'data/', 'assets/'].some((dir) => path.startsWith(dir))) return undefined;
  if (path.startsWith('print/')) return 'print/ holds only book.pdf and pages.json';
  if (path.startsWith('review/')) return "review/ holds only record.json, a review copy's review record";
  return 'it is outside the package layout (manifest.json, graph.json, content/, graders/, scenes/, data/, assets/, print/book.pdf, print/pages.json, review/record.json)';
}
