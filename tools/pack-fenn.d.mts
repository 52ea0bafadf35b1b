// Types of the package writer for the TypeScript tests that build packages with it.
export interface SigningKey { keyId: Uint8Array; seed: Uint8Array; publicKey: Uint8Array }
export function pathProblem(path: string): string | undefined;
export function layoutProblem(path: string): string | undefined;
export function collectFiles(folder: string): Map<string, Uint8Array>;
export function checksumsJson(files: Map<string, Uint8Array>): Uint8Array;
export function readSecretKey(text: string): SigningKey;
export function keyIdHex(keyId: Uint8Array): string;
export function publicKeyText(key: SigningKey): string;
export function signatureText(bytes: Uint8Array, key: SigningKey, trustedComment: string, options?: { legacy?: boolean }): Uint8Array;
export function zipFiles(files: Map<string, Uint8Array>, options?: { store?: boolean }): Uint8Array;
export function packageFiles(
  files: Map<string, Uint8Array>,
  options?: { key?: SigningKey; trustedComment?: string; legacy?: boolean },
): Map<string, Uint8Array>;
export function packFolder(folder: string, options?: { secretKeyText?: string; trustedComment?: string; store?: boolean }): Uint8Array;
export const toolPath: string;
