// Taking and letting go of the pointer for a dragged handle. Capture and focus are conveniences:
// an engine that refuses them still lets the drag follow moves over the handle.

/** Captures the pointer for the element and focuses it without scrolling; failures are ignored. */
export function grabPointer(target: SVGElement, pointerId: number): void {
  try {
    target.setPointerCapture(pointerId);
  } catch {
    // Without capture the drag still follows moves over the handle.
  }
  try {
    (target as unknown as HTMLElement).focus({ preventScroll: true });
  } catch {
    // Focus is a convenience here.
  }
}

/** Releases a captured pointer; a capture already gone is fine. */
export function releasePointer(target: SVGElement, pointerId: number): void {
  try {
    target.releasePointerCapture(pointerId);
  } catch {
    // The capture may already be gone.
  }
}
