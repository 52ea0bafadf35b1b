/**
 * The one error type of the package reader. `code` says what kind of refusal it is
 * (the learner's sentence is chosen from it), `message` is the English sentence for
 * authors and the details line, `path` the entry concerned when there is one.
 */
export class PackageError extends Error {
  override readonly name = 'PackageError';
  readonly code: string;
  readonly path?: string;
  readonly fix?: string;

  constructor(code: string, message: string, options: { path?: string; fix?: string } = {}) {
    super(message);
    this.code = code;
    if (options.path !== undefined) this.path = options.path;
    if (options.fix !== undefined) this.fix = options.fix;
  }
}

/**
 * A package whose archive is sound but whose manifest, graph or chapters do not make
 * a book this reader can show. The message is a sentence without its final stop.
 */
export class ManifestError extends Error {
  override readonly name = 'ManifestError';
}

/** The advice every damaged-package refusal ends with. */
export const CORRUPT_FIX = 'Download or build the package again.';

/** A `zip-corrupt` error: every such message opens with the same words. */
export function corrupt(what: string, path?: string): PackageError {
  return new PackageError('zip-corrupt', `The package is damaged: ${what}`, { path, fix: CORRUPT_FIX });
}
