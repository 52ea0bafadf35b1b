import { describe, expect, it } from 'vitest';
import { FORMULA_FACES, loadFaces, TEXT_FACES } from './chapter-faces';

describe('loadFaces', () => {
  it('asks the font set for every face and swallows a failed load', async () => {
    const asked: string[] = [];
    const fonts = {
      load: (face: string) => {
        asked.push(face);
        return face.includes('Mono') ? Promise.reject(new Error('no such face')) : Promise.resolve([]);
      },
    };
    const unhandled: unknown[] = [];
    const note = (e: unknown) => unhandled.push(e);
    process.on('unhandledRejection', note);
    try {
      loadFaces({ fonts } as unknown as Document, [...TEXT_FACES, ...FORMULA_FACES]);
      await new Promise((r) => setTimeout(r, 0));
    } finally {
      process.off('unhandledRejection', note);
    }
    expect(asked).toEqual([...TEXT_FACES, ...FORMULA_FACES]);
    expect(unhandled).toEqual([]);
  });

  it.each([
    ['no document', undefined],
    ['a document without a font set', {} as Document],
    ['a font set without load', { fonts: {} } as unknown as Document],
  ])('does nothing for %s', (_, doc) => {
    expect(() => loadFaces(doc, TEXT_FACES)).not.toThrow();
  });
});
