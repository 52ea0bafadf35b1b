// A typeset label as plain text, for a saved picture that carries no mathematics renderer: the
// label's MathML read back into characters a font draws (superscripts, roots, fractions as a/b).
import { SUBSCRIPT as TEX_SUBSCRIPT, SUPERSCRIPT as TEX_SUPERSCRIPT } from '../package/tex';

/** Operators written with a blank on each side. */
const SPACED = new Set(['+', '−', '=', '×', '·', '<', '>', '≤', '≥', '≈', '≠', '→', '∈', '±']);

/** Superscript forms of the characters that have one: the digits, + − = ( ), n, i and T. */
const SUPERSCRIPT: Readonly<Record<string, string>> = { ...TEX_SUPERSCRIPT, T: 'ᵀ' };

/** Subscript forms of the characters that have one: the digits, + − = ( ), i, j, k, n and x. */
const SUBSCRIPT: Readonly<Record<string, string>> = { ...TEX_SUBSCRIPT, i: 'ᵢ', j: 'ⱼ', k: 'ₖ', n: 'ₙ', x: 'ₓ' };

/** Accents over a base, as the combining character written after it. */
const ACCENTS: Readonly<Record<string, string>> = {
  '→': '\u20D7',
  '\u20D7': '\u20D7',
  ˉ: '\u0304',
  '^': '\u0302',
  ˆ: '\u0302',
  '¯': '\u0304',
  '‾': '\u0304',
  '˙': '\u0307',
  '~': '\u0303',
  '˜': '\u0303',
};

const blanks = (text: string) => text.replace(/\u00A0/gu, ' ');

/** A script written in its special characters when every one has a form, else after the marker. */
function script(text: string, table: Readonly<Record<string, string>>, marker: string): string {
  const tight = text.replace(/\s+/gu, '');
  const chars = [...tight];
  if (chars.length > 0 && chars.every((c) => table[c] !== undefined)) return chars.map((c) => table[c]).join('');
  return marker + (chars.length > 1 ? `(${tight})` : tight);
}

/** A fraction's side or a radicand: bare when it is one word of letters, digits and points. */
const grouped = (text: string) => {
  const t = text.trim();
  return /^[\p{L}\p{N}.]+$/u.test(t) ? t : `(${t})`;
};

/** An operator's text: a hyphen-minus as a minus, the dot operator as a middle dot, spaced where it binds two sides. */
function operator(text: string): string {
  const t = blanks(text).trim().replace(/-/gu, '−').replace(/⋅/gu, '·');
  if (SPACED.has(t)) return ` ${t} `;
  if (t === ',') return ', ';
  return t;
}

function read(node: Node): string {
  if (node.nodeType === 3) return blanks(node.nodeValue ?? '');
  if (node.nodeType !== 1) return '';
  const el = node as Element;
  const kids = [...el.children];
  const text = (at: number) => (kids[at] ? read(kids[at]) : '');
  switch (el.localName) {
    case 'annotation':
    case 'annotation-xml':
      return '';
    case 'mi':
    case 'mn':
    case 'mtext':
    case 'ms':
      return blanks(el.textContent ?? '');
    case 'mo':
      return operator(el.textContent ?? '');
    case 'mspace':
      return ' ';
    case 'msup':
      return text(0) + script(text(1), SUPERSCRIPT, '^');
    case 'msub':
      return text(0) + script(text(1), SUBSCRIPT, '_');
    case 'msubsup':
      return text(0) + script(text(1), SUBSCRIPT, '_') + script(text(2), SUPERSCRIPT, '^');
    case 'mfrac':
      return `${grouped(text(0))}/${grouped(text(1))}`;
    case 'msqrt':
      return `√${grouped(kids.map(read).join(''))}`;
    case 'mroot':
      return `${script(text(1), SUPERSCRIPT, '^')}√${grouped(text(0))}`;
    case 'mover': {
      const accent = ACCENTS[(kids[1]?.textContent ?? '').trim()];
      return accent ? text(0) + accent : text(0) + text(1);
    }
    default:
      return [...el.childNodes].map(read).join('');
  }
}

/** The text of a MathML tree (or any element holding one): its characters, runs of white space as one blank. */
export function mathmlText(root: Element): string {
  return read(root).replace(/\s+/gu, ' ').trim();
}

/** The text a figure label shows: its mathematics read from the MathML when it has some, else its text. */
export function labelText(label: Element): string {
  const math = label.querySelector('math');
  if (math) return mathmlText(math);
  return blanks(label.textContent ?? '')
    .replace(/\s+/gu, ' ')
    .trim();
}
