// The checks' marks in the source text: one per marked line, the most severe kept and the
// messages joined, lines outside the text left out.

/** How serious a mark is. */
export type MarkSeverity = 'error' | 'warning' | 'note';

/** One finding shown in the text, on a line counted from 1. */
export interface Mark {
  readonly line: number;
  readonly severity: MarkSeverity;
  readonly message: string;
}

const RANK: Readonly<Record<MarkSeverity, number>> = { error: 0, warning: 1, note: 2 };

/** The marks of a text of `lines` lines: one per line, in line order. */
export function mergeMarks(marks: readonly Mark[], lines: number): Mark[] {
  const byLine = new Map<number, { severity: MarkSeverity; messages: string[] }>();
  for (const mark of marks) {
    if (!Number.isInteger(mark.line) || mark.line < 1 || mark.line > lines) continue;
    const at = byLine.get(mark.line);
    if (!at) byLine.set(mark.line, { severity: mark.severity, messages: [mark.message] });
    else {
      if (RANK[mark.severity] < RANK[at.severity]) at.severity = mark.severity;
      at.messages.push(mark.message);
    }
  }
  return [...byLine.entries()]
    .sort(([a], [b]) => a - b)
    .map(([line, at]) => ({ line, severity: at.severity, message: at.messages.join('\n') }));
}

/** The severity a finding shows with: errors and warnings as they are, anything else a note. */
export function markSeverity(severity: string): MarkSeverity {
  return severity === 'error' || severity === 'warning' ? severity : 'note';
}
