// What every figure kind of an explore is drawn from: the explore's live state, its view, its names
// and whether the prediction still holds parts of it back.
import type { MarkerPoint } from '../predict/marker-answer';
import type { ExploreState } from './explore-state';

/** What a figure kind is drawn from. */
export interface ExploreFigureProps {
  readonly state: ExploreState;
  readonly view: unknown;
  readonly domId: string;
  /** The figure's name for assistive technology ("Figure 2" or "Explore"). */
  readonly name: string;
  /** The controls wait for a prediction. */
  readonly locked: boolean;
  /** The explore has a prediction and it is not committed yet: parts of the figure stay hidden. */
  readonly hidden: boolean;
  /** A position prediction's marker is drawn on the figure. */
  readonly marker: boolean;
  /** The prediction is committed, so the marker no longer moves. */
  readonly committed: boolean;
  /** Where the true result stands, shown once the prediction is committed (position predictions). */
  readonly expected?: { readonly at: MarkerPoint; readonly label: string; readonly tex?: string };
  /** Says a text; a kept one is said even when a newer text follows at once. */
  readonly announce: (text: string, keep?: boolean) => void;
}
