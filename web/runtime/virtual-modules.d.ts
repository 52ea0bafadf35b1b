// Modules the page build makes up.

declare module 'virtual:fenn-python-library' {
  /** The Python library a worker writes to /fenn/lib, by path under it. */
  const files: Readonly<Record<string, string>>;
  export default files;
}
