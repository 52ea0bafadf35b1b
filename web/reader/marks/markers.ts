// Where the question markers go in the margin of a chapter: beside the text column when the
// window has room, else just inside it; markers on one passage stack downwards.

/** A passage's box, in the coordinates the markers are placed in. */
export interface PassageBox {
  readonly top: number;
  readonly height: number;
  readonly right: number;
}

/** Marker size and the gaps around it, in CSS pixels. */
export const MARKER = Object.freeze({
  size: 28,
  gap: 12,
  edge: 4,
  inset: 32,
  inside: 2,
  stack: 32,
  gutter: 34,
  nudge: 6,
});

/** The place of one marker. */
export interface MarkerPlace {
  readonly left: number;
  readonly top: number;
}

/**
 * The places of markers in order; `gutter` says the column must make room for markers inside it.
 * Whether there is room beside the column is judged on its width without that gutter
 * (`naturalRight`), so that making room does not in turn seem to leave room.
 */
export function placeMarkers(
  columnRight: number,
  windowWidth: number,
  markers: readonly { readonly passage: number; readonly box: PassageBox }[],
  naturalRight = columnRight,
): { places: MarkerPlace[]; gutter: boolean } {
  const room = naturalRight + MARKER.gap + MARKER.size + MARKER.edge <= windowWidth;
  const seen = new Map<number, number>();
  const places = markers.map(({ passage, box }) => {
    const earlier = seen.get(passage) ?? 0;
    seen.set(passage, earlier + 1);
    const left = room
      ? Math.min(Math.max(columnRight, box.right) + MARKER.gap, windowWidth - MARKER.inset)
      : columnRight - (MARKER.size + MARKER.inside);
    const centred = Math.min(MARKER.nudge, Math.max(0, (box.height - MARKER.size) / 2));
    return { left, top: box.top + centred + MARKER.stack * earlier };
  });
  return { places, gutter: !room && markers.length > 0 };
}
