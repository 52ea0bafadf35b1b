import { describe, expect, it } from 'vitest';
import type { ChapterOutline } from '../reader/pages/outlines';
import { shownOutline } from './preview-outlines';

const outlines = ['distance-and-time', 'average-speed'].map((slug) => ({ slug }) as unknown as ChapterOutline);

describe('the chapter an address shows', () => {
  it.each([
    ['', 'distance-and-time'],
    ['#/', 'distance-and-time'],
    ['#/average-speed', 'average-speed'],
    ['#/average-speed/second-by-second', 'average-speed'],
    ['#/review', undefined],
    ['#/progress', undefined],
    ['#/no-such-chapter', undefined],
  ])('%j shows %j', (hash, slug) => {
    expect(shownOutline(outlines, hash)?.slug).toBe(slug);
  });
});
