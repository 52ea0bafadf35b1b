// The package reader: what the shell, the shelf, the reader and the tools use of it.
export { PackageError, ManifestError } from './errors';
export {
  parseZip,
  readEntry,
  entryData,
  inflateEntry,
  checkCrc,
  crc32,
  unsafePathReason,
  unsafePathReason as packagePathProblem,
  pathKey,
  peekZipFile,
  sizeText,
  DEFAULT_ZIP_LIMITS,
  DEFAULT_PEEK_LIMITS,
  type ZipArchive,
  type ZipFile,
  type ZipLimits,
  type PeekLimits,
  type RangeReader,
} from './zip';
export {
  parsePublicKey,
  parseSignature,
  verifySignature,
  keyIdOf,
  sha256Hex,
  sha256HexAsync,
  readChecksums,
  compareChecksums,
  verifyPackage,
  type Verification,
  type VerificationProblem,
  type VerificationStatus,
  type PublicKey,
  type Signature,
} from './verify';
export {
  capabilitySupported,
  missingCapabilities,
  parseManifest,
  parseGraph,
  readPrintPages,
  type Book,
  type Manifest,
  type Graph,
  type Concept,
  type Chapter,
  type ChapterEntry,
  type MissingCapability,
  type PrintPages,
  type Series,
} from './book';
export {
  readBookPackage,
  bookFromContents,
  bookFromDev,
  loadRefusal,
  layoutReason,
  packageLayoutProblem,
  PrintEdition,
  DeferredFiles,
  type OpenedBook,
  type OpenResult,
  type OpenOptions,
  type Refusal,
  type Origin,
  type DevBook,
} from './open';
export { openPackage } from './opener';
export { platformInflater, referenceInflater, inflaterFrom, inflateWithStream, type Inflater, type PlatformInflate } from './inflate';
export * from './content';
export * from './model';
