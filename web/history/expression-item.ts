// One expression as the expression rules check it: its text, where it stands, the names in
// scope there, and how its findings are worded and reported.

/** One expression to check, with where it stands and the names in scope there. */
export interface ExpressionItem {
  readonly file: string;
  readonly line: number | undefined;
  readonly directive?: string;
  /** The words that open the message, such as ":vars: a" or ":expect: of answer "a1"". */
  readonly what: string;
  readonly text: string;
  readonly names: readonly string[];
  /** A condition rather than a value. */
  readonly logic?: boolean;
  /** Random draws allowed (in :vars:, :model: and :step:). */
  readonly seeded?: boolean;
  /** "exercise:ID", "check:ID", "explore:ID" or "chapter:FILE". */
  readonly owner: string;
  readonly unknownRule?: string;
  readonly unknownFix?: string;
}
