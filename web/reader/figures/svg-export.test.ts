// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { exportFileName, rootTag, sanitizeSvg, standaloneSvg, svgSize } from './svg-export';

const wrap = (inner: string, attrs = '') =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"${attrs}>${inner}</svg>`;

describe('standalone documents', () => {
  it('declares the namespaces once, and the XLink one only when used', () => {
    const bare = standaloneSvg('<svg viewBox="0 0 4 4"><use xlink:href="#a"/></svg>');
    expect(
      bare.startsWith(
        '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"',
      ),
    ).toBe(true);
    const declared = standaloneSvg(wrap('<rect/>'), undefined, false);
    expect(declared.match(/xmlns=/g)).toHaveLength(1);
    expect(declared).not.toContain('xlink');
  });

  it('puts the background after a leading title and drops an old declaration', () => {
    const doc = standaloneSvg(
      '<?xml version="1.0"?>\n<svg viewBox="0 0 8 4"><title>T</title><circle/></svg>',
      '#fff"&',
    );
    expect(doc.match(/<\?xml/g)).toHaveLength(1);
    expect(doc).toContain('<title>T</title><rect x="0" y="0" width="8" height="4" fill="#fff&quot;&amp;"/><circle/>');
  });

  it.each([
    ['<svg width="3in" viewBox="0 0 100 50">', { width: 288, height: 144 }],
    ['<svg width="10mm" height="20pt">', { width: 38, height: 27 }],
    ['<svg>', { width: 300, height: 150 }],
    ['<svg width="-4" height="abc" viewBox="0 0 40 30">', { width: 40, height: 30 }],
  ])('sizes %s', (tag, size) => expect(svgSize(`${tag}</svg>`)).toEqual(size));

  it('refuses text without an svg element or with an open tag', () => {
    expect(() => rootTag('<html></html>')).toThrow('Not SVG text: no <svg> element.');
    expect(() => rootTag('<svg viewBox="0 0 1 1"')).toThrow('Not SVG text: the <svg> tag is not closed.');
  });

  it.each([
    ["Ohm's law: V = I·R", 'svg', 'ohm-s-law-v-i-r.svg'],
    ['?!…', '.png', 'drawing.png'],
    ['Ａｂｃ  Déjà vu', 'svg', 'abc-déjà-vu.svg'],
    ['x'.repeat(59) + ' y', 'svg', `${'x'.repeat(59)}.svg`],
  ])('names %j', (title, ext, name) => expect(exportFileName(title, ext)).toBe(name));
});

describe('sanitising', () => {
  const hostile: [string, string, RegExp][] = [
    ['a script element', '<script>alert(1)</script><circle r="1"/>', /script|alert/i],
    ['an event attribute', '<circle r="1" onclick="alert(1)" onload="x()"/>', /onclick|onload|alert/i],
    ['a javascript: link', '<a href="javascript:alert(1)"><text>hi</text></a>', /javascript/i],
    [
      'an xlink javascript: link',
      '<a xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href="javascript:alert(1)"><text>hi</text></a>',
      /javascript/i,
    ],
    ['a remote image', '<image href="https://evil.example/x.png" width="1" height="1"/>', /evil/],
    ['a remote use', '<use href="https://evil.example/s.svg#a"/>', /evil/],
    [
      'HTML in a foreignObject',
      '<foreignObject><div xmlns="http://www.w3.org/1999/xhtml"><img src="x" onerror="alert(1)"/></div></foreignObject>',
      /foreignObject|onerror|img/i,
    ],
    [
      'a remote url() in a style attribute',
      '<rect style="fill: url(https://evil.example/p.svg#g)" width="1" height="1"/>',
      /evil/,
    ],
    [
      'a remote url() in a fill attribute',
      '<rect fill="url(https://evil.example/p.svg#g)" width="1" height="1"/>',
      /evil/,
    ],
    [
      'an @import in a style element',
      '<style>@import url(https://evil.example/a.css); rect { fill: red }</style>',
      /evil|@import/,
    ],
    [
      'an animation that sets a link',
      '<a href="#ok"><set attributeName="href" to="javascript:alert(1)"/><text>t</text></a>',
      /javascript|<set/,
    ],
  ];

  it.each(hostile)('removes %s', (_name, inner, banned) => {
    const out = sanitizeSvg(wrap(inner));
    expect(out).not.toMatch(banned);
    expect(out.startsWith('<svg')).toBe(true);
  });

  it('refuses a document type with entities', () => {
    const bomb =
      '<!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><svg xmlns="http://www.w3.org/2000/svg">&b;</svg>';
    expect(() => sanitizeSvg(bomb)).toThrow('a document type is not allowed');
  });

  it('keeps a clean figure as it draws', () => {
    const clean = wrap(
      '<defs><clipPath id="c"><rect x="0" y="0" width="10" height="10"/></clipPath></defs>' +
        '<g clip-path="url(#c)"><line x1="0" y1="0" x2="10" y2="10" stroke="#0072b2" stroke-width="2"/>' +
        '<text x="1" y="5" style="fill: #1f2328; font-size: 3px">a &lt; b</text></g>',
    );
    const out = sanitizeSvg(clean);
    for (const kept of [
      'clip-path="url(#c)"',
      '<line x1="0" y1="0" x2="10" y2="10" stroke="#0072b2" stroke-width="2"',
      'a &lt; b',
      'fill: #1f2328',
    ]) {
      expect(out).toContain(kept);
    }
  });
});
