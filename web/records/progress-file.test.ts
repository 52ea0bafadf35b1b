import { Window } from 'happy-dom';
import { describe, expect, it } from 'vitest';
import { parseProfile } from './profile';
import { applyReaderPart, progressFileOf, exportFileName, readerPart } from './progress-file';
import { MemoryStore } from './store';
import { attempt } from './testing/records';
import { readSettings, settingsKey, writeSettings } from '../shell/settings-store';

const storage = () => new Window().localStorage as unknown as Storage;
const stored = attempt({ id: 7 });
const file = {
  format: 'fennwold-profile',
  version: 1,
  books: [],
  attempts: [stored],
  shown: [],
  predictions: [],
  concepts: [],
  gates: [],
};

describe('the export file', () => {
  it('is two-space JSON with one final line feed, the same text on every export of unchanged progress', async () => {
    const store = new MemoryStore();
    await store.importProfile(file, {});
    const local = storage();
    local.setItem('fennwold:places', JSON.stringify({ 'b@en': { title: 'One', chapter: 'one', at: 5, number: 1 } }));
    const first = await progressFileOf(store, { storage: local }, 'default');
    const second = await progressFileOf(store, { storage: local }, 'default');
    expect(first.text).toBe(second.text);
    expect(first.text.endsWith('}\n')).toBe(true);
    expect(first.text.endsWith('\n\n')).toBe(false);
    expect(first.text).toBe(`${JSON.stringify(JSON.parse(first.text), null, 2)}\n`);
    expect(first.text.split('\n')[1]).toBe('  "format": "fennwold-profile",');
    // Keys in code-point order inside the reader part, as the canonical form gives them.
    expect(first.text).toContain(
      '"b@en": {\n        "at": 5,\n        "chapter": "one",\n        "number": 1,\n        "title": "One"\n      }',
    );
    expect(parseProfile(first.text).attempts).toEqual([stored]);
  });

  it.each([
    ['2026-03-05T00:00:00Z', 'fennwold-progress-2026-03-05.json'],
    ['2026-03-05T23:59:59.999Z', 'fennwold-progress-2026-03-05.json'],
    ['2026-03-05T23:30:00-02:00', 'fennwold-progress-2026-03-06.json'],
  ])('saving at %s names the file %s (the UTC date)', (when, name) => {
    expect(exportFileName(new Date(when))).toBe(name);
  });
});

describe('the reader part', () => {
  it('gathers places, the settings the export keeps and the draws, and drops what is not valid', () => {
    const local = storage();
    local.setItem(
      'fennwold:places',
      JSON.stringify({ 'b@en': { title: 'T', chapter: 'c', at: 1 }, bad: { chapter: 1 } }),
    );
    local.setItem(
      settingsKey('default'),
      JSON.stringify({ language: 'uk', levelStep: 0, reviewer: '  Ann  ', pressExamples: true, other: 1 }),
    );
    local.setItem(settingsKey('year-2'), JSON.stringify({ levelStep: -1 }));
    local.setItem('fennwold:draws', JSON.stringify({ b: { x: 3, y: 0, z: 1.5 }, c: { w: 'no' } }));
    expect(readerPart({ storage: local }, 'default')).toEqual({
      places: { 'b@en': { at: 1, chapter: 'c', title: 'T' } },
      settings: { language: 'uk', reviewer: 'Ann' },
      draws: { b: { x: 3 } },
    });
    expect(readerPart({ storage: local }, 'year-2').settings).toEqual({ levelStep: -1 });
    expect(readerPart({ storage: undefined }, 'default')).toEqual({ places: {}, settings: {}, draws: {} });
  });

  it('restores a file: places and draws replaced, settings replaced but an experiment switch that is on stays', () => {
    const local = storage();
    local.setItem('fennwold:places', JSON.stringify({ 'old@en': { title: 'Old', chapter: 'o', at: 1 } }));
    local.setItem('fennwold:draws', JSON.stringify({ old: { x: 2 } }));
    writeSettings(local, 'default', { language: 'ru', reviewer: 'Old name', pressExamples: true });
    applyReaderPart({ storage: local }, 'default', {
      places: { 'b@uk': { title: 'T', chapter: 'c', at: 2 }, '': { title: 'T', chapter: 'c', at: 2 } },
      settings: { levelStep: 1 },
      draws: {},
    });
    expect(JSON.parse(local.getItem('fennwold:places')!)).toEqual({ 'b@uk': { title: 'T', chapter: 'c', at: 2 } });
    expect(local.getItem('fennwold:draws')).toBeNull();
    expect(readSettings(local, 'default')).toEqual({ levelStep: 1, pressExamples: true });
  });

  it('keeps the newest 200 places', () => {
    const local = storage();
    const places = Object.fromEntries(
      Array.from({ length: 205 }, (_, i) => [`b${i}@en`, { title: 'T', chapter: 'c', at: 1000 - i }]),
    );
    applyReaderPart({ storage: local }, 'default', { places, settings: {}, draws: {} });
    const kept = Object.keys(JSON.parse(local.getItem('fennwold:places')!));
    expect(kept).toHaveLength(200);
    expect(kept).not.toContain('b204@en');
    expect(kept).toContain('b0@en');
  });
});
