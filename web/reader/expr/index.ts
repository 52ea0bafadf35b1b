// The expression language: seeded randomness, units, parser, evaluator and
// built-in functions.

export * from './errors';
export * from './rng';
export * from './numeric';
export * from './units';
export * from './values';
export { parseExpression, parseUnitText, expressionText, childrenOf, walk, isNumericTerm, MAX_DEPTH } from './parser';
/** A parsed expression's node and the options of parsing. */
export type { Node, ParseOptions } from './parser';
/** A comparison operator of the language. */
export type { CompareOp } from './arith';
/** A token of the language, and who wrote the text being read. */
export type { Token, Mode } from './tokens';
export * from './evaluate';
export { applyFunction, setDataFiles, dataFileNames, dataColumn, dataColumnProblem, parseCsv } from './functions';
export { FUNCTION_NAMES, CONSTANT_NAMES, ARITY, isFunctionName, isConstantName } from './names';
