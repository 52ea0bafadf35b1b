// Lists the exported web symbols that have no comment saying what they are for.
// A report for maintainers, not a check: it prints "file:line name" per symbol
// and a total, and always exits 0. Optional arguments narrow it to folders.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const root = resolve(fileURLToPath(import.meta.url), '../..');
const skippedFolders = new Set(['node_modules', 'dist', 'public']);
const isTest = (name) => /\.(test|spec|bench)\.tsx?$/.test(name) || name.endsWith('.d.ts');

function* sourceFiles(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      if (!skippedFolders.has(name) && !name.startsWith('.')) yield* sourceFiles(path);
    } else if (/\.tsx?$/.test(name) && !isTest(name)) {
      yield path;
    }
  }
}

const hasModifier = (node, kind) =>
  (ts.canHaveModifiers(node) ? ts.getModifiers(node) : undefined)?.some((m) => m.kind === kind) ?? false;

// A comment counts when it ends on the line right above the declaration.
function documented(node, sourceFile, text) {
  const ranges = ts.getLeadingCommentRanges(text, node.getFullStart()) ?? [];
  const start = sourceFile.getLineAndCharacterOfPosition(node.getStart(sourceFile)).line;
  return ranges.some((r) => sourceFile.getLineAndCharacterOfPosition(r.end).line >= start - 1);
}

function exportedNames(node) {
  if (ts.isExportAssignment(node)) return ['default'];
  if (!hasModifier(node, ts.SyntaxKind.ExportKeyword)) return [];
  if (ts.isVariableStatement(node)) return node.declarationList.declarations.map((d) => d.name.getText());
  if (hasModifier(node, ts.SyntaxKind.DefaultKeyword)) return [node.name?.text ?? 'default'];
  return node.name ? [node.name.text] : [];
}

const folders = process.argv.slice(2).map((f) => resolve(root, f));
const missing = [];
for (const path of sourceFiles(root)) {
  if (folders.length && !folders.some((f) => path === f || path.startsWith(f + '/'))) continue;
  const text = readFileSync(path, 'utf8');
  const sourceFile = ts.createSourceFile(path, text, ts.ScriptTarget.Latest, true);
  sourceFile.statements.forEach((node, i) => {
    // Overloads, and a value with a type of the same name, are one symbol: the first declaration carries the comment.
    const previous = sourceFile.statements[i - 1];
    const before = previous ? exportedNames(previous) : [];
    for (const name of exportedNames(node)) {
      if (before.includes(name)) continue;
      if (documented(node, sourceFile, text)) continue;
      const line = sourceFile.getLineAndCharacterOfPosition(node.getStart(sourceFile)).line + 1;
      missing.push(`${relative(root, path)}:${line} ${name}`);
    }
  });
}
for (const entry of missing) console.log(entry);
console.log(`${missing.length} exported symbols without a comment`);
