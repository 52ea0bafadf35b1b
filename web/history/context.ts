// The context one run of the source checks reads the book through and reports into:
// the files read from the folder, the compiled book, the blocks of every kind, the
// findings so far, and line look-ups over the texts that point a finding at its line.
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { type Diagnostic, type DiagnosticInput, type Severity, diagnostic, sortDiagnostics } from './diagnostic';

/** One text read from the book folder. */
export interface SourceFile {
  readonly path: string;
  readonly content: string;
}

/** What was read from the folder: the manifest, graph and lock when present, the chapters in reading order. */
export interface FolderFiles {
  readonly manifest?: SourceFile;
  readonly graph?: SourceFile;
  readonly lock?: SourceFile;
  readonly chapters: readonly SourceFile[];
  readonly skipped?: readonly { path: string; kind: string; detail?: string }[];
}

/** The compiled book as far as the checks read it. */
export interface CheckedBook {
  readonly chapters: readonly { file: string; children: ContentNode[] }[];
  readonly manifest?: { id?: unknown; expr?: { log?: unknown }; [key: string]: unknown };
  readonly graph?: unknown;
  readonly diagnostics?: readonly Diagnostic[];
}

/** A block of the book with the chapter file it stands in. */
export interface Located {
  readonly node: ContentNode;
  readonly file: string;
}

/** The kinds of block the context gathers, by node type. */
const GATHERED = {
  'fenn:exercise': 'exercises',
  'fenn:gate': 'gates',
  'fenn:explore': 'explores',
  'fenn:check': 'checks',
  'fenn:cell': 'cells',
} as const;
type Gathered = (typeof GATHERED)[keyof typeof GATHERED];

/** Splits a text into lines at "\n" or "\r\n". */
export function splitLines(text: string): string[] {
  return text.split(/\r?\n/);
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** One run's view of the book and the findings it collects. */
export class CheckContext {
  /** The findings reported so far, in reporting order. */
  readonly diagnostics: Diagnostic[] = [];
  /** Blocks that already have an error ("exercise:ID", "check:ID", "explore:ID", "gate:ID"). */
  readonly brokenBlocks = new Set<string>();
  /** Each read text split into lines, by path. */
  readonly lines = new Map<string, string[]>();
  /** The manifest's id, or "book". */
  readonly bookId: string;
  /** The logarithm base of the book's expressions. */
  readonly logBase: 10 | 'e';
  readonly exercises: Located[] = [];
  readonly gates: Located[] = [];
  readonly explores: Located[] = [];
  readonly checks: Located[] = [];
  readonly cells: Located[] = [];
  private measured: Set<string> | undefined;

  /**
   * The compiled book, shared with the compiler's cache and the editor's preview: rules only read
   * it (a copy of the whole book on every check cost more than most rules).
   */
  readonly book: CheckedBook;

  constructor(
    readonly files: FolderFiles,
    compiled: CheckedBook,
  ) {
    const book = compiled;
    this.book = book;
    for (const file of [files.manifest, files.graph, files.lock, ...files.chapters]) {
      if (file) this.lines.set(file.path, splitLines(file.content));
    }
    const id = book.manifest?.id;
    this.bookId = typeof id === 'string' && id !== '' ? id : 'book';
    this.logBase = book.manifest?.expr?.log === 10 ? 10 : 'e';
    for (const chapter of book.chapters) this.gather(chapter.children, chapter.file);
  }

  private gather(nodes: readonly ContentNode[], file: string): void {
    for (const node of nodes) {
      if (!isNode(node)) continue;
      const list = (GATHERED as Record<string, Gathered | undefined>)[node.type];
      if (list) this[list].push({ node, file });
      if (node.type !== 'fenn:exercise') this.gather(childNodes(node), file);
    }
  }

  /** True when every chapter is measured, or this one is among the measured ones. */
  measures(file: string): boolean {
    return this.measured === undefined || this.measured.has(file);
  }

  /** Narrows the measured chapters to these files (or sets them when all were measured). */
  measureOnly(files: readonly string[]): void {
    this.measured = this.measured === undefined ? new Set(files) : new Set(files.filter((f) => this.measured!.has(f)));
  }

  /** The measured chapter files in chapter order, or undefined when all are measured. */
  get measuredFiles(): string[] | undefined {
    if (this.measured === undefined) return undefined;
    return this.files.chapters.map((c) => c.path).filter((path) => this.measured!.has(path));
  }

  /** Appends a finding. */
  report(record: DiagnosticInput): void {
    this.diagnostics.push(diagnostic(record));
  }

  /** Reports an error. */
  error(rule: string, file: string, line: number | undefined, message: string, fix?: string, directive?: string): void {
    this.reportAs('error', rule, file, line, message, fix, directive);
  }

  /** Reports a warning. */
  warn(rule: string, file: string, line: number | undefined, message: string, fix?: string, directive?: string): void {
    this.reportAs('warning', rule, file, line, message, fix, directive);
  }

  private reportAs(
    severity: Severity,
    rule: string,
    file: string,
    line: number | undefined,
    message: string,
    fix?: string,
    directive?: string,
  ) {
    this.report({ severity, rule, file, message, line, fix, directive });
  }

  /** The text of a 1-based line, or "" past the end. */
  lineText(file: string, line: number): string {
    return this.lines.get(file)?.[line - 1] ?? '';
  }

  /** The line of option ":name:" under the directive header at `start`, or undefined. */
  findOption(file: string, start: number, name: string): number | undefined {
    const lines = this.lines.get(file) ?? [];
    for (let index = start; index < lines.length; index++) {
      const trimmed = lines[index].trim();
      if (!trimmed.startsWith(':')) break;
      if (trimmed.startsWith(`:${name}:`)) return index + 1;
    }
    return undefined;
  }

  /** The line of option ":name:" under the directive header at `start`, else `start`. */
  optionLine(file: string, start: number, name: string): number {
    return this.findOption(file, start, name) ?? start;
  }

  /** The first line at or after `from` holding `key` as a YAML key, or undefined. */
  yamlKeyLine(file: string, key: string, from = 1): number | undefined {
    const k = escapeRegExp(key);
    return this.findLine(file, new RegExp(`^\\s*(?:-\\s+)?(?:${k}|"${k}"|'${k}')\\s*:`), from);
  }

  /** The first line at or after `from` containing the text or matching the pattern. */
  findLine(file: string, what: string | RegExp, from = 1): number | undefined {
    const lines = this.lines.get(file) ?? [];
    for (let index = Math.max(from, 1) - 1; index < lines.length; index++) {
      const line = lines[index];
      if (typeof what === 'string' ? line.includes(what) : what.test(line)) return index + 1;
    }
    return undefined;
  }

  /** The answer parts of a block. */
  answersOf(node: ContentNode): ContentNode[] {
    return childNodes(node).filter((child) => child.type === 'fenn:answer');
  }

  /** The findings in display order. */
  sorted(): Diagnostic[] {
    return sortDiagnostics(
      this.diagnostics,
      this.files.chapters.map((c) => c.path),
    );
  }
}
