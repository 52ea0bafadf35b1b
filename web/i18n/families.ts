// The key families of the catalogues and how many keys each holds when every
// screen is built: the yardstick the catalogue report measures against.

/** One family's expected size. */
export interface FamilyCounts {
  /** The family, the part of a key before its first dot. */
  readonly family: string;
  /** Keys in the English base catalogue. */
  readonly keys: number;
  /** English entries with plural forms. */
  readonly pluralEn: number;
  /** Ukrainian and Russian entries with plural forms. */
  readonly pluralUkRu: number;
  /** Keys the informal catalogues override. */
  readonly informal: number;
}

const ROWS: ReadonlyArray<readonly [string, number, number, number, number]> = [
  ['input', 188, 8, 9, 61],
  ['working', 153, 2, 3, 23],
  ['answer', 138, 8, 11, 92],
  ['exercise', 78, 0, 0, 30],
  ['library', 76, 5, 5, 0],
  ['code', 73, 2, 4, 24],
  ['editorial', 67, 2, 2, 0],
  ['print', 61, 2, 2, 5],
  ['review', 59, 6, 6, 16],
  ['lines', 56, 4, 8, 0],
  ['figure', 54, 13, 14, 0],
  ['marks', 52, 0, 0, 13],
  ['field', 47, 1, 1, 11],
  ['turtle', 43, 11, 12, 0],
  ['predict', 39, 0, 0, 23],
  ['gate', 37, 7, 7, 8],
  ['settings', 37, 0, 0, 0],
  ['curve', 34, 3, 3, 0],
  ['unit', 33, 0, 0, 0],
  ['know', 31, 3, 3, 7],
  ['package', 30, 0, 0, 5],
  ['explore', 28, 0, 0, 6],
  ['chart', 23, 3, 3, 0],
  ['order', 22, 1, 1, 3],
  ['profile', 22, 1, 1, 11],
  ['refusal', 22, 0, 0, 0],
  ['export', 20, 0, 0, 2],
  ['scratch', 18, 1, 1, 3],
  ['pages', 17, 0, 0, 0],
  ['app', 16, 0, 0, 2],
  ['passage', 16, 0, 0, 0],
  ['update', 16, 0, 0, 0],
  ['pdf', 15, 0, 0, 0],
  ['alphabet', 12, 0, 0, 0],
  ['graph', 12, 4, 4, 0],
  ['store', 12, 0, 0, 6],
  ['save', 11, 0, 0, 0],
  ['admonition', 10, 0, 0, 0],
  ['edition', 10, 0, 0, 0],
  ['cellPredict', 9, 0, 0, 2],
  ['verdict', 9, 0, 0, 8],
  ['cellChart', 8, 0, 0, 0],
  ['output', 8, 0, 0, 2],
  ['render', 8, 0, 0, 0],
  ['series', 8, 0, 0, 0],
  ['draws', 7, 0, 0, 1],
  ['help', 7, 1, 1, 0],
  ['when', 7, 3, 3, 0],
  ['check', 6, 0, 0, 1],
  ['grader', 6, 0, 0, 0],
  ['python', 5, 0, 0, 1],
  ['sign', 5, 0, 0, 1],
  ['try', 5, 0, 0, 3],
  ['days', 4, 1, 1, 0],
  ['level', 4, 0, 0, 0],
  ['reading', 4, 0, 0, 1],
  ['time', 4, 0, 0, 0],
  ['chapter', 3, 0, 0, 0],
  ['hint', 3, 0, 0, 0],
  ['language', 3, 0, 0, 0],
  ['plane', 3, 0, 0, 1],
  ['list', 2, 0, 0, 0],
  ['plot', 2, 0, 0, 1],
  ['solution', 1, 0, 0, 0],
];

/** Every family with its expected counts, largest first. */
export const FAMILIES: readonly FamilyCounts[] = ROWS.map(([family, keys, pluralEn, pluralUkRu, informal]) =>
  Object.freeze({ family, keys, pluralEn, pluralUkRu, informal }),
);
