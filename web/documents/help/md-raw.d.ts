// Text files the page build embeds as strings.

declare module '*.md?raw' {
  /** A Markdown file's text, embedded by the build. */
  const text: string;
  export default text;
}
