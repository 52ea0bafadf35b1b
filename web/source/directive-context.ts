// What the lowering of one own directive works with: its label, its raw options read
// through grammars (every fault a diagnostic at the option's line), its argument, its
// body, and the reports it makes.
import type { ContentNode } from '../reader/package/content';
import { ID_RULE } from '../reader/package/content';
import type { Severity } from '../history/diagnostic';
import type { RawDirective } from './parse';
import { OptionError, article, kebabOf, nearestName } from './split';

/** The chapter lowering as a directive sees it. */
export interface Lowerer {
  readonly file: string;
  readonly lines: readonly string[];
  /** Lowers a list of parsed nodes under the given enclosing directive (or "important"). */
  lowerAll(nodes: readonly ContentNode[], context: string | undefined): ContentNode[];
  /** Appends a diagnostic at `line`, or else at the node's start line. */
  report(
    severity: Severity,
    rule: string,
    node: ContentNode | undefined,
    message: string,
    fix?: string,
    directive?: string,
    line?: number,
  ): void;
}

/** A grammar: reads an option's text or throws OptionError. */
export type Grammar<T> = (text: string) => T;

/** A grammar that accepts one of a few fixed words. */
export function oneOfWords(words: readonly string[], what: string): Grammar<string> {
  return (text) => {
    const value = text.trim();
    if (words.includes(value)) return value;
    throw new OptionError(`unknown ${what} "${value}"`, `use one of: ${words.join(', ')}`);
  };
}

/** One own directive being lowered. */
export class DirectiveContext {
  /** The name, or the name, a blank and the argument. */
  readonly label: string;
  readonly name: string;
  /** The parsed body that is still to be lowered; answer fields take their list, table or code block out of it. */
  body: ContentNode[];

  constructor(
    readonly lowering: Lowerer,
    readonly raw: RawDirective,
  ) {
    this.name = raw.name;
    this.label = raw.arg === undefined ? raw.name : `${raw.name} ${raw.arg}`;
    this.body = [...raw.children];
  }

  /** The header's line. */
  get line(): number | undefined {
    return this.raw.position?.start?.line;
  }

  /** Reports an error with this directive's label, at the named option's line when one is named. */
  error(rule: string, message: string, fix?: string, node?: ContentNode, option?: string): void {
    this.lowering.report(
      'error',
      rule,
      node ?? this.raw,
      message,
      fix,
      this.label,
      option === undefined ? undefined : this.optionLine(option),
    );
  }

  /** Reports a warning with this directive's label, at the node (the directive by default). */
  warn(rule: string, message: string, fix?: string, node?: ContentNode): void {
    this.lowering.report('warning', rule, node ?? this.raw, message, fix, this.label);
  }

  /** The line of ":name:" among the option lines right under the header, else the header's line. */
  optionLine(name: string): number | undefined {
    const start = this.line;
    if (start === undefined) return undefined;
    const lines = this.lowering.lines;
    for (let index = start; index < lines.length; index++) {
      const trimmed = lines[index].trim();
      if (!trimmed.startsWith(':')) break;
      if (trimmed.startsWith(`:${name}:`)) return index + 1;
    }
    return start;
  }

  /** Copies the directive's position onto a node. */
  position<T extends ContentNode>(node: T): T {
    if (this.raw.position) node.position = this.raw.position;
    return node;
  }

  /** The raw body with trailing whitespace removed. */
  code(): string {
    return this.raw.value.replace(/\s+$/, '');
  }

  /** Whether the option was given at all. */
  has(name: string): boolean {
    return Object.prototype.hasOwnProperty.call(this.raw.options, name);
  }

  /** The option's raw text, when given. */
  text(name: string): string | undefined {
    return this.has(name) ? this.raw.options[name] : undefined;
  }

  /** Takes the body's only node of `type` out of the body; with none or several, takes nothing and gives the count. */
  takeOnly(type: string): { node?: ContentNode; count: number } {
    const found = this.body.filter((n) => n.type === type);
    if (found.length !== 1) return { count: found.length };
    this.body = this.body.filter((n) => n !== found[0]);
    return { node: found[0], count: 1 };
  }

  /** Reports every given option that is not among `names`. */
  allowOptions(names: readonly string[]): void {
    for (const given of Object.keys(this.raw.options)) {
      if (names.includes(given)) continue;
      const near = nearestName(given, names);
      const fix =
        names.length === 0
          ? 'this directive takes no options'
          : near !== undefined
            ? `did you mean ":${near}:"?`
            : `allowed options: ${names.join(', ')}`;
      this.error('option-unknown', `unknown option ":${given}:"`, fix, undefined, given);
    }
  }

  /** Reads a required option; a missing one is reported at the header. */
  required<T>(name: string, grammar: Grammar<T>): T | undefined {
    if (!this.has(name)) {
      this.error(
        'option-missing',
        `missing required option ":${name}:"`,
        `add a ":${name}:" line under the directive header`,
      );
      return undefined;
    }
    return this.optional(name, grammar);
  }

  /** Reads an option when given; an empty or unreadable value is reported and gives nothing. */
  optional<T>(name: string, grammar: Grammar<T>): T | undefined {
    const text = this.text(name);
    if (text === undefined) return undefined;
    if (text.trim() === '') {
      this.error('option-empty', `option ":${name}:" is empty`, 'give it a value or remove the line', undefined, name);
      return undefined;
    }
    try {
      return grammar(text);
    } catch (error) {
      if (!(error instanceof OptionError)) throw error;
      this.error('option-invalid', `:${name}: ${error.message}`, error.fix, undefined, name);
      return undefined;
    }
  }

  /** The argument as an id of `kind`; undefined when missing. A non-kebab id is reported and kept. */
  argId(kind: string): string | undefined {
    const arg = this.raw.arg;
    if (arg === undefined) {
      this.error(
        'arg-missing',
        `{${this.name}} needs ${article(kind)} ${kind}`,
        `write {${this.name}} my-${kind.split(' ')[0]}`,
      );
      return undefined;
    }
    if (!ID_RULE.test(arg)) {
      this.error(
        'id-format',
        `${kind} "${arg}" is not kebab-case`,
        `use lowercase letters, digits and single hyphens, e.g. "${kebabOf(arg)}"`,
      );
    }
    return arg;
  }

  /** The argument as an id of `kind`, "" when missing. */
  id(kind: string): string {
    return this.argId(kind) ?? '';
  }

  /** The argument when it is one of `list`; otherwise reported, and undefined so the caller takes its default. */
  argOneOf<T extends string>(list: readonly T[], what: string): T | undefined {
    const arg = this.raw.arg;
    if (arg === undefined) {
      this.error('arg-missing', `{${this.name}} needs ${article(what)} ${what}`, `use one of: ${list.join(', ')}`);
      return undefined;
    }
    if ((list as readonly string[]).includes(arg)) return arg as T;
    const near = nearestName(arg, list);
    this.error(
      'arg-invalid',
      `unknown ${what} "${arg}"`,
      near !== undefined ? `did you mean "${near}"?` : `use one of: ${list.join(', ')}`,
    );
    return undefined;
  }
}
