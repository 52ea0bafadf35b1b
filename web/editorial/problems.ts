// The checks both review formats share. Reading collects every problem with its place, message
// and fix and goes on, so the reviewer or the author sees them all at once.

/** One defect of a review file: where (a member path, "" for the whole value), what, and what to do. */
export interface Problem {
  readonly at: string;
  readonly message: string;
  readonly fix: string;
}

/** A reader's answer: the normalised value, or every problem found. */
export type ReadResult<T> =
  { readonly ok: true; readonly value: T } | { readonly ok: false; readonly problems: readonly Problem[] };

/** Where a comment is pinned: a block or a section, and optionally the quoted words with context. */
export interface Anchor {
  readonly block?: string;
  readonly section?: string;
  readonly quote?: string;
  readonly before?: string;
  readonly after?: string;
}

/** The state of the book source a review copy was built from. */
export interface ReviewSource {
  readonly commit?: string;
  readonly uncommitted: boolean;
}

/** A text member's expected form: its pattern and the words that name it. */
export interface TextForm {
  readonly pattern: RegExp;
  readonly what: string;
}

/** A comment id such as c-7f3a. */
export const COMMENT_ID: TextForm = { pattern: /^c-[a-z0-9][a-z0-9-]*$/, what: 'a comment id such as c-7f3a' };
/** A time with minutes or seconds, no zone. */
export const TIME: TextForm = {
  pattern: /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2})?$/,
  what: 'a time as YYYY-MM-DDTHH:MM',
};
/** A day. */
export const DAY: TextForm = { pattern: /^\d{4}-\d{2}-\d{2}$/, what: 'a day as YYYY-MM-DD' };
/** A Git commit. */
export const COMMIT: TextForm = { pattern: /^[0-9a-f]{7,40}$/, what: 'a commit of 7 to 40 hexadecimal digits' };
/** The comment a reply answers. */
export const REPLY_TO: TextForm = { pattern: COMMENT_ID.pattern, what: 'the id of the comment it answers' };

const ANCHOR_MEMBERS = ['block', 'section', 'quote', 'before', 'after'] as const;

/** A JSON object (not null, not a list). */
export type JsonObject = Record<string, unknown>;

/** Whether a value is a JSON object. */
export function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A member's place below its parent's. */
export const member = (path: string, key: string): string => (path === '' ? key : `${path}.${key}`);

/** The most problems a reader lists; the rest are only counted. */
export const MAX_PROBLEMS = 200;

/** The problems met while reading one value, and the checks that add to them. */
export class Checks {
  /** The first MAX_PROBLEMS problems: a hostile file of a million faults must not become a million records. */
  private readonly listed: Problem[] = [];
  /** How many problems were met in all. */
  count = 0;

  add(at: string, message: string, fix: string): void {
    this.count++;
    if (this.listed.length < MAX_PROBLEMS) this.listed.push({ at, message, fix });
  }

  /** The problems listed, and one more that says how many were met beyond them. */
  get problems(): readonly Problem[] {
    const more = this.count - this.listed.length;
    if (more === 0) return this.listed;
    return [
      ...this.listed,
      {
        at: '',
        message: `...and ${more} more problems like these`,
        fix: 'fix the problems listed, then read the file again to see the rest',
      },
    ];
  }

  /**
   * A text member, trimmed: its value when valid, undefined when absent (optional only) or
   * invalid. `ok` is false only when a problem was added.
   */
  text(
    obj: JsonObject,
    key: string,
    path: string,
    required: boolean,
    form?: TextForm,
  ): { ok: boolean; value?: string } {
    const raw = obj[key];
    if (raw === undefined && !required) return { ok: true };
    // The member's place is spelled out only for a problem: a record reads thousands of valid members.
    const at = () => member(path, key);
    if (typeof raw !== 'string' || raw.trim() === '') {
      const missing = raw === undefined ? ', and it is missing' : '';
      this.add(
        at(),
        `${at()} must be ${form?.what ?? 'a non-empty string'}${missing}`,
        `write "${key}": ${form?.what ?? 'a string'}`,
      );
      return { ok: false };
    }
    const value = raw.trim();
    if (form && !form.pattern.test(value)) {
      this.add(at(), `${at()} is "${raw}", which is not ${form.what}`, `write ${form.what}`);
      return { ok: false };
    }
    return { ok: true, value };
  }

  /** A boolean member: its value, `fallback` when absent, undefined (with a problem) otherwise. */
  flag(obj: JsonObject, key: string, path: string, fallback: boolean): { ok: boolean; value: boolean } {
    const raw = obj[key];
    if (raw === undefined) return { ok: true, value: fallback };
    if (typeof raw === 'boolean') return { ok: true, value: raw };
    const at = member(path, key);
    this.add(at, `${at} must be true or false`, `write "${key}": true or false`);
    return { ok: false, value: fallback };
  }

  /** A list member: its items, empty when absent or (with a problem) not a list. */
  list(obj: JsonObject, key: string, path: string): readonly unknown[] {
    const raw = obj[key];
    if (raw === undefined) return [];
    if (Array.isArray(raw)) return raw;
    const at = member(path, key);
    this.add(at, `${at} must be a list`, `write "${key}": [ ... ]`);
    return [];
  }

  /** A member that takes one of a list of texts. */
  oneOf<T extends string>(
    obj: JsonObject,
    key: string,
    path: string,
    values: readonly T[],
    required: boolean,
  ): { ok: boolean; value?: T } {
    const raw = obj[key];
    if (raw === undefined && !required) return { ok: true };
    const value = typeof raw === 'string' ? raw.trim() : raw;
    if ((values as readonly unknown[]).includes(value)) return { ok: true, value: value as T };
    const at = member(path, key);
    const joined = values.join(', ');
    this.add(
      at,
      `${at} is ${JSON.stringify(raw) ?? 'undefined'}, which is not one of ${joined}`,
      `write one of ${joined}`,
    );
    return { ok: false };
  }

  /** An optional anchor: its value, undefined when absent; `ok` false when it has a problem. */
  anchor(obj: JsonObject, key: string, path: string): { ok: boolean; value?: Anchor } {
    const raw = obj[key];
    if (raw === undefined) return { ok: true };
    const at = member(path, key);
    if (!isObject(raw)) {
      this.add(
        at,
        `${at} must be an object with block or section, and quote, before and after`,
        'write "anchor": { "block": "..." } or leave it out for the whole chapter',
      );
      return { ok: false };
    }
    for (const [name, value] of Object.entries(raw)) {
      if (!(ANCHOR_MEMBERS as readonly string[]).includes(name)) {
        this.add(
          `${at}.${name}`,
          `${at} has "${name}", which an anchor does not take`,
          'an anchor takes block or section, and quote, before and after',
        );
        return { ok: false };
      }
      if (typeof value !== 'string' || value.trim() === '') {
        this.add(
          `${at}.${name}`,
          `${at}.${name} must be a non-empty string`,
          `write the ${name} as text, or leave it out`,
        );
        return { ok: false };
      }
    }
    const given = raw as Partial<Record<(typeof ANCHOR_MEMBERS)[number], string>>;
    if (given.block !== undefined && given.section !== undefined) {
      this.add(
        at,
        `${at} names a block and a section`,
        'keep the one the comment is about: a comment is pinned to a block or to a section, not both',
      );
      return { ok: false };
    }
    if ((given.before !== undefined || given.after !== undefined) && given.quote === undefined) {
      this.add(at, `${at} has context around no quote`, 'give the quoted words too, or leave out before and after');
      return { ok: false };
    }
    // The block and section are ids and are trimmed; the quoted words and their context are the page's own.
    const anchor: { -readonly [K in keyof Anchor]: Anchor[K] } = {};
    if (given.block !== undefined) anchor.block = given.block.trim();
    if (given.section !== undefined) anchor.section = given.section.trim();
    if (given.quote !== undefined) anchor.quote = given.quote;
    if (given.before !== undefined) anchor.before = given.before;
    if (given.after !== undefined) anchor.after = given.after;
    return { ok: true, value: anchor };
  }

  /** The optional `source` member; null counts as absent. */
  source(obj: JsonObject): { ok: boolean; value?: ReviewSource } {
    const raw = obj.source;
    if (raw === undefined || raw === null) return { ok: true };
    if (!isObject(raw)) {
      this.add(
        'source',
        'source must be an object with commit and uncommitted',
        'write "source": { "commit": "abc1234", "uncommitted": false }',
      );
      return { ok: false };
    }
    const commit = this.text(raw, 'commit', 'source', false, COMMIT);
    const uncommitted = this.flag(raw, 'uncommitted', 'source', false);
    const value: ReviewSource =
      commit.value === undefined
        ? { uncommitted: uncommitted.value }
        : { commit: commit.value, uncommitted: uncommitted.value };
    return { ok: commit.ok && uncommitted.ok, value };
  }

  /**
   * The format name and version; a problem here ends the reading, so the answer is that
   * problem alone.
   */
  format(obj: JsonObject, name: string, kind: string, fix: string): Problem | undefined {
    if (obj.format !== name) {
      return {
        at: 'format',
        message: `this is not ${kind} (its "format" is ${JSON.stringify(obj.format) ?? 'undefined'}, not "${name}")`,
        fix,
      };
    }
    const version = obj.formatVersion;
    if (typeof version !== 'number' || !Number.isInteger(version) || version < 1) {
      return { at: 'formatVersion', message: `${kind} has no valid "formatVersion"`, fix: 'write "formatVersion": 1' };
    }
    if (version > 1) {
      return {
        at: 'formatVersion',
        message: `${kind} was written by a newer Fennwold (format ${version}; this one reads format 1)`,
        fix: 'update Fennwold, then try again',
      };
    }
    return undefined;
  }
}
