// Modules the page build makes up.

declare module 'virtual:fenn-python-library' {
  /** The Python library a worker writes to /fenn/lib, by path under it. */
  const files: Readonly<Record<string, string>>;
  export default files;
}

declare module '*.py?raw' {
  /** A Python file's text, embedded by the build. */
  const text: string;
  export default text;
}
