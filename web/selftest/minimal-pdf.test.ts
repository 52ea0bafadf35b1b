import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { tempDir } from '../reader/package/fixtures/build';
import { minimalPdf } from './minimal-pdf';

function pdfinfo(bytes: Uint8Array): string {
  const { dir, remove } = tempDir('fenn-pdf-');
  try {
    const file = join(dir, 'self-test.pdf');
    writeFileSync(file, bytes);
    // pdfinfo warns on stderr about a broken cross-reference table; any warning is a fault here.
    return execFileSync('pdfinfo', [file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } finally {
    remove();
  }
}

describe('minimalPdf', () => {
  it('is one A4 page that poppler reads without repairing it', () => {
    const info = pdfinfo(minimalPdf());
    expect(info).toMatch(/^Pages:\s+1$/m);
    expect(info).toMatch(/^Page size:\s+595 x 842 pts/m);
    expect(info).toMatch(/^PDF version:\s+1\.4$/m);
  });

  it('points its cross-reference table at each object and keeps the title to safe ASCII', () => {
    const text = new TextDecoder().decode(minimalPdf('Ünïcode (x) \\ end'));
    expect(text).toContain('(ncode x  end) Tj');
    const xref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
    expect(text.slice(xref, xref + 5)).toBe('xref\n');
    const offsets = [...text.slice(xref).matchAll(/^(\d{10}) 00000 n $/gm)].map((m) => Number(m[1]));
    expect(offsets.map((at) => text.slice(at, at + 7))).toEqual([
      '1 0 obj',
      '2 0 obj',
      '3 0 obj',
      '4 0 obj',
      '5 0 obj',
    ]);
    const length = Number(/\/Length (\d+)/.exec(text)![1]);
    expect(/stream\n([^\n]*)\nendstream/.exec(text)![1]).toHaveLength(length);
  });

  it('is valid for an empty title too', () => {
    expect(pdfinfo(minimalPdf(''))).toMatch(/^Pages:\s+1$/m);
  });
});
