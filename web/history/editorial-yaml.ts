// How the editorial files are read: YAML with every scalar as text and repeated keys allowed,
// line positions kept, and a syntax error turned into the one finding that names its line.
import { type Document, LineCounter, type Node, isScalar, parseDocument } from 'yaml';
import { type Diagnostic, diagnostic } from './diagnostic';

/** The parse options every editorial reader and writer shares. */
export const EDITORIAL_YAML = { schema: 'failsafe', uniqueKeys: false } as const;

/** A parsed editorial file and the line of any node in it. */
export interface EditorialYaml {
  readonly doc: Document.Parsed;
  lineOf(node: unknown): number | undefined;
}

/** The first line of the YAML library's message, without its " at line N, column M:" tail. */
export function yamlMessage(message: string): string {
  return message.split('\n')[0].replace(/ at line \d+, column \d+:?\s*$/, '');
}

/** Parses a file; a syntax error gives one finding under `rule` and no document. */
export function readEditorialYaml(
  path: string,
  content: string,
  rule: string,
  out: Diagnostic[],
): EditorialYaml | undefined {
  const counter = new LineCounter();
  const doc = parseDocument(content, { ...EDITORIAL_YAML, lineCounter: counter });
  if (doc.errors.length > 0) {
    const error = doc.errors[0];
    const line = error.linePos?.[0]?.line;
    out.push(
      diagnostic({
        severity: 'error',
        rule,
        file: path,
        message: `${path} cannot be read as YAML: ${yamlMessage(error.message)}`,
        ...(line !== undefined ? { line } : {}),
        fix: `check the indentation, quotes and brackets${line !== undefined ? ` at line ${line}` : ''}`,
      }),
    );
    return undefined;
  }
  return {
    doc,
    lineOf: (node) => {
      const start = (node as Node | undefined)?.range?.[0];
      return typeof start === 'number' ? counter.linePos(start).line : undefined;
    },
  };
}

/** A scalar's text, or undefined for anything else (a map, a list, nothing). */
export function scalarText(node: unknown): string | undefined {
  if (!isScalar(node)) return undefined;
  const value = node.value;
  return value === null || value === undefined ? undefined : String(value);
}

/** Whether a node is absent, null or a scalar whose text is empty. */
export function isEmptyValue(node: unknown): boolean {
  if (node === null || node === undefined) return true;
  if (!isScalar(node)) return false;
  return node.value === null || node.value === undefined || String(node.value) === '';
}

/** A date, optionally with a time to the minute or second, as approvals and comments write them. */
export const EDITORIAL_TIME = /^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2})?)?$/;
/** A commit id as Git prints it, 7 to 40 hexadecimal digits. */
export const EDITORIAL_COMMIT = /^[0-9a-f]{7,40}$/i;

/** One fault of an entry of an editorial file: its message, fix and line; the reader turns it into a finding. */
export class EntryProblem extends Error {
  constructor(
    message: string,
    readonly fix: string,
    readonly line?: number,
  ) {
    super(message);
  }
}
