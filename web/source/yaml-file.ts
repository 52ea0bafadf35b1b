// A YAML configuration file read with line positions: the plain value of each key and the
// line of a key or of the value at a key path, so every finding points at its line.
import { type Document, LineCounter, isMap, isNode, isScalar, parseDocument } from 'yaml';
import type { Diagnostic } from '../history/diagnostic';
import { diagnostic } from '../history/diagnostic';
import type { SourceFile } from '../history/context';

/** A key path into a YAML document: map keys and list indices. */
export type KeyPath = readonly (string | number)[];

/** A parsed YAML file with its line look-ups, or the syntax errors that stopped it. */
export interface YamlFile {
  readonly doc: Document.Parsed;
  readonly value: unknown;
  /** The line of a top-level key. */
  keyLine(key: string): number | undefined;
  /** The line of the value at a key path. */
  lineOf(path: KeyPath): number | undefined;
  /** For a one-key path the key's line (else the value's); otherwise the value's line. */
  lookup(path: KeyPath): number | undefined;
}

/** Parses a YAML file; each syntax error becomes a `yaml-syntax` finding and no file is given. */
export function readYaml(file: SourceFile, diagnostics: Diagnostic[]): YamlFile | undefined {
  const counter = new LineCounter();
  const doc = parseDocument(file.content, { lineCounter: counter, prettyErrors: false });
  const line = (offset: number | undefined) => (offset === undefined ? undefined : counter.linePos(offset).line);
  if (doc.errors.length > 0) {
    for (const error of doc.errors) {
      diagnostics.push(
        diagnostic({
          severity: 'error',
          rule: 'yaml-syntax',
          file: file.path,
          message: error.message.split('\n')[0],
          line: line(error.pos[0]),
          fix: 'fix the YAML syntax',
        }),
      );
    }
    return undefined;
  }
  // Aliases that expand a small file into a huge value make the library throw: that is a fault in
  // the file like any other, reported at the first alias.
  let value: unknown;
  try {
    value = doc.toJS({ maxAliasCount: 100 });
  } catch (error) {
    diagnostics.push(
      diagnostic({
        severity: 'error',
        rule: 'yaml-syntax',
        file: file.path,
        message: `the aliases of ${file.path} expand too far: ${error instanceof Error ? error.message : String(error)}`,
        line: line(file.content.search(/\*[^\s*]/) >= 0 ? file.content.search(/\*[^\s*]/) : undefined),
        fix: 'write the values out, or use fewer aliases of aliases',
      }),
    );
    return undefined;
  }
  const keyNode = (key: string) => {
    if (!isMap(doc.contents)) return undefined;
    const pair = doc.contents.items.find((p) => (isScalar(p.key) ? p.key.value : p.key) === key);
    return pair && isNode(pair.key) ? pair.key : undefined;
  };
  const valueNode = (path: KeyPath) => {
    const node = doc.getIn(path, true);
    return isNode(node) ? node : undefined;
  };
  const keyLine = (key: string) => line(keyNode(key)?.range?.[0]);
  const lineOf = (path: KeyPath) => line(valueNode(path)?.range?.[0]);
  return {
    doc,
    value,
    keyLine,
    lineOf,
    lookup: (path) =>
      path.length === 1 && typeof path[0] === 'string' ? (keyLine(path[0]) ?? lineOf(path)) : lineOf(path),
  };
}

/** Whether a value is a plain map (not a list, not null). */
export const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
