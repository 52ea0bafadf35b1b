// Types of the package's path and layout rules (rules.mjs).
/** The package path rule: the first reason a path breaks it, or undefined. */
export function pathProblem(path: string): string | undefined;
/** A chapter's path: content/<chapter>.json, no subfolders. */
export const CHAPTER_PATH: RegExp;
/** The package layout rule: the first reason a path is outside the layout, or undefined. */
export function layoutProblem(path: string): string | undefined;
