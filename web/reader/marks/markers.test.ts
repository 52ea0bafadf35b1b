import { describe, expect, it } from 'vitest';
import { placeMarkers } from './markers';

describe('marker places', () => {
  const box = (top: number, height = 60, right = 600) => ({ top, height, right });

  it('puts markers beside the column and stacks two on one paragraph 32 px apart', () => {
    const { places, gutter } = placeMarkers(600, 1200, [
      { passage: 3, box: box(100) },
      { passage: 3, box: box(100) },
      { passage: 5, box: box(300, 20) },
    ]);
    expect(places).toEqual([
      { left: 612, top: 106 },
      { left: 612, top: 138 },
      { left: 612, top: 300 },
    ]);
    expect(gutter).toBe(false);
  });

  it('follows a passage wider than the column, but stays inside the window', () => {
    expect(placeMarkers(600, 1200, [{ passage: 0, box: box(0, 28, 900) }]).places[0]).toEqual({ left: 912, top: 0 });
    expect(placeMarkers(600, 700, [{ passage: 0, box: box(0, 28, 690) }]).places[0].left).toBe(668);
  });

  it('moves markers inside the column and asks for a gutter when the window is narrow', () => {
    expect(placeMarkers(600, 643, [{ passage: 0, box: box(10, 40) }])).toEqual({
      places: [{ left: 570, top: 16 }],
      gutter: true,
    });
    expect(placeMarkers(600, 644, [{ passage: 0, box: box(10, 40) }]).gutter).toBe(false);
    expect(placeMarkers(600, 300, []).gutter).toBe(false);
  });

  it('keeps the gutter once made, judging room on the column without it', () => {
    // The column shrank by the 34 px gutter: still no room beside its natural width.
    expect(placeMarkers(566, 610, [{ passage: 0, box: box(0, 28, 566) }], 600)).toEqual({
      places: [{ left: 536, top: 0 }],
      gutter: true,
    });
  });
});
