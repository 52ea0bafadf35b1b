import { StoreError } from './errors';

/**
 * Orders texts by Unicode code point. Comparing UTF-16 units directly would put
 * astral characters (surrogate pairs) before U+E000..U+FFFF; lifting surrogates
 * above every other unit gives code-point order, which is also SQLite's byte
 * order of UTF-8, so both backends sort alike.
 */
export function compareCodePoints(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    let x = a.charCodeAt(i);
    let y = b.charCodeAt(i);
    if (x === y) continue;
    if (x >= 0xd800 && x <= 0xdfff) x += 0x10000;
    if (y >= 0xd800 && y <= 0xdfff) y += 0x10000;
    return x < y ? -1 : 1;
  }
  return a.length - b.length;
}

function isPlainObject(value: object): boolean {
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function className(value: object): string {
  const ctor = (value as { constructor?: { name?: unknown } }).constructor;
  return typeof ctor === 'function' && typeof ctor.name === 'string' && ctor.name !== ''
    ? ctor.name
    : 'non-plain object';
}

function fail(message: string): never {
  throw new StoreError('invalid-record', message, [message]);
}

/**
 * The one canonical text of a JSON value: members sorted by code point, no
 * blanks, numbers in their shortest round-trip form. Anything JSON cannot hold
 * is refused with a message naming where it sits under `label`.
 */
export function canonicalJson(value: unknown, label = 'record'): string {
  const parts: string[] = [];
  const ancestors = new Set<object>();

  const write = (v: unknown, path: string): void => {
    if (v === null) {
      parts.push('null');
      return;
    }
    switch (typeof v) {
      case 'boolean':
        parts.push(v ? 'true' : 'false');
        return;
      case 'string':
        parts.push(JSON.stringify(v));
        return;
      case 'number':
        if (!Number.isFinite(v)) fail(`${path} is ${String(v)}, which JSON cannot hold; store null or a finite number`);
        parts.push(JSON.stringify(v));
        return;
      case 'object':
        break;
      default:
        fail(`${path} is a ${typeof v}, which JSON cannot hold; convert it to plain data`);
    }
    const obj = v as object;
    if (ancestors.has(obj)) fail(`${path} refers to itself; JSON cannot hold cycles`);
    ancestors.add(obj);
    if (Array.isArray(obj)) {
      parts.push('[');
      for (let i = 0; i < obj.length; i++) {
        if (i > 0) parts.push(',');
        if (!(i in obj) || obj[i] === undefined) fail(`${path}[${i}] is undefined or a hole; use null`);
        write(obj[i], `${path}[${i}]`);
      }
      parts.push(']');
    } else {
      if (!isPlainObject(obj)) fail(`${path} is a ${className(obj)}, not a plain object; convert it to plain data`);
      const record = obj as Record<string, unknown>;
      const keys = Object.keys(record)
        .filter((k) => record[k] !== undefined)
        .sort(compareCodePoints);
      parts.push('{');
      keys.forEach((key, i) => {
        if (i > 0) parts.push(',');
        parts.push(JSON.stringify(key), ':');
        write(record[key], `${path}.${key}`);
      });
      parts.push('}');
    }
    ancestors.delete(obj);
  };

  write(value, label);
  return parts.join('');
}

/** A deep, normalised copy: the value read back from its canonical text. */
export function canonicalCopy<T = unknown>(value: unknown, label = 'record'): T {
  return JSON.parse(canonicalJson(value, label)) as T;
}

/** Sets a member as data, even one named __proto__ (plain assignment would change the prototype). */
function put(out: Record<string, unknown>, key: string, value: unknown): void {
  if (key === '__proto__')
    Object.defineProperty(out, key, { value, enumerable: true, writable: true, configurable: true });
  else out[key] = value;
}

/**
 * What `canonicalCopy` gives for plain data known to be JSON-safe (records read back from
 * the store), made without the round trip through text: members in code-point order and
 * undefined members dropped. Parts already in that form are kept, not copied, so the
 * result may share them with the value.
 */
export function sortedPlain<T>(value: T): T {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) {
    let out: unknown[] | undefined;
    for (let i = 0; i < value.length; i++) {
      const item = sortedPlain(value[i]);
      if (item !== value[i]) (out ??= value.slice())[i] = item;
    }
    return (out ?? value) as T;
  }
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  let inOrder = true;
  for (let i = 0; i < keys.length && inOrder; i++) {
    if (record[keys[i]] === undefined || (i > 0 && compareCodePoints(keys[i - 1], keys[i]) >= 0)) inOrder = false;
  }
  if (inOrder) {
    let out: Record<string, unknown> | undefined;
    for (const key of keys) {
      const item = sortedPlain(record[key]);
      if (item !== record[key]) put((out ??= { ...record }), key, item);
    }
    return (out ?? record) as T;
  }
  const out: Record<string, unknown> = {};
  for (const key of keys.filter((k) => record[k] !== undefined).sort(compareCodePoints))
    put(out, key, sortedPlain(record[key]));
  return out as T;
}

/**
 * Turns what a grader or checker produced into plain data that JSON can hold,
 * without losing what it said: non-finite numbers and big integers become
 * tagged objects, functions and the like are dropped, cycles become null.
 */
export function plainData(value: unknown): unknown {
  const ancestors = new Set<object>();
  const DROP = Symbol('drop');

  const convert = (v: unknown, key: string): unknown => {
    if (v !== null && (typeof v === 'object' || typeof v === 'function')) {
      const toJSON = (v as { toJSON?: unknown }).toJSON;
      if (typeof toJSON === 'function') {
        if (ancestors.has(v as object)) return null;
        v = (toJSON as (k: string) => unknown).call(v, key);
      }
    }
    if (v === null) return null;
    switch (typeof v) {
      case 'boolean':
      case 'string':
        return v;
      case 'number':
        if (Number.isFinite(v)) return v;
        return { $number: Number.isNaN(v) ? 'NaN' : v > 0 ? 'Infinity' : '-Infinity' };
      case 'bigint':
        return { $bigint: v.toString(10) };
      case 'object':
        break;
      default:
        return DROP;
    }
    const obj = v as object;
    if (ancestors.has(obj)) return null;
    ancestors.add(obj);
    let out: unknown;
    if (Array.isArray(obj)) {
      const list: unknown[] = [];
      for (let i = 0; i < obj.length; i++) {
        const item = convert(obj[i], String(i));
        list.push(item === DROP ? null : item);
      }
      out = list;
    } else {
      const rec: Record<string, unknown> = {};
      for (const k of Object.keys(obj)) {
        const item = convert((obj as Record<string, unknown>)[k], k);
        // Defined, not assigned: a member named "__proto__" is data here, not the object's prototype.
        if (item !== DROP)
          Object.defineProperty(rec, k, { value: item, enumerable: true, writable: true, configurable: true });
      }
      out = rec;
    }
    ancestors.delete(obj);
    return out;
  };

  const result = convert(value, '');
  return result === DROP ? undefined : result;
}
