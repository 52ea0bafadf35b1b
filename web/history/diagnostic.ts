// One finding about a book's sources, as the compiler and every source check report it,
// and the order in which a list of findings is handed back.

/** How much a finding matters. */
export type Severity = 'error' | 'warning' | 'hint' | 'note';

/** One finding: the keys appear in this order when written, optional ones only when set. */
export interface Diagnostic {
  readonly severity: Severity;
  readonly rule: string;
  readonly file: string;
  readonly message: string;
  readonly line?: number;
  readonly column?: number;
  readonly directive?: string;
  readonly fix?: string;
}

/** What a finding is made from; optional parts left undefined are not written. */
export interface DiagnosticInput {
  severity: Severity;
  rule: string;
  file: string;
  message: string;
  line?: number;
  column?: number;
  directive?: string;
  fix?: string;
}

/** A finding with its keys in the written order and unset optional keys left out. */
export function diagnostic(input: DiagnosticInput): Diagnostic {
  const out: { -readonly [K in keyof Diagnostic]: Diagnostic[K] } = {
    severity: input.severity,
    rule: input.rule,
    file: input.file,
    message: input.message,
  };
  if (input.line !== undefined) out.line = input.line;
  if (input.column !== undefined) out.column = input.column;
  if (input.directive !== undefined) out.directive = input.directive;
  if (input.fix !== undefined) out.fix = input.fix;
  return out;
}

/** The comparison of file names that Node and the web view share, so both order alike. */
export const FILE_COLLATOR = new Intl.Collator('en');

/**
 * Sorts findings for display: book.yml, graph.yml, the chapters in reading order, then every
 * other file, and fenn.lock last; within a place by file name, then line, then the order found.
 */
export function sortDiagnostics(list: readonly Diagnostic[], chapterFiles: readonly string[]): Diagnostic[] {
  const chapterPlace = new Map(chapterFiles.map((file, index) => [file, index + 2]));
  const otherPlace = chapterFiles.length + 2;
  const place = (file: string): number => {
    if (file === 'book.yml') return 0;
    if (file === 'graph.yml') return 1;
    if (file === 'fenn.lock') return otherPlace + 1;
    return chapterPlace.get(file) ?? otherPlace;
  };
  return list
    .map((entry, order) => ({ entry, order, place: place(entry.file) }))
    .sort(
      (a, b) =>
        a.place - b.place ||
        FILE_COLLATOR.compare(a.entry.file, b.entry.file) ||
        (a.entry.line ?? 0) - (b.entry.line ?? 0) ||
        a.order - b.order,
    )
    .map(({ entry }) => entry);
}

/** The same findings with the errors first, each group in the order it had. */
export function errorsFirst(list: readonly Diagnostic[]): Diagnostic[] {
  return [...list.filter((d) => d.severity === 'error'), ...list.filter((d) => d.severity !== 'error')];
}
