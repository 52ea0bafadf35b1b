// Where the learner's progress is kept and how to start again, said for the host the page runs in.
import type { Words } from '../i18n/words';

/** The place and restart words of a host, and whether it is the desktop program. */
export interface PlaceWords {
  place: string;
  restart: string;
  app: boolean;
}

/** The place words for a host's name (none: a browser). */
export function placeWords(hostName: string | undefined, words: Words): PlaceWords {
  if (hostName === undefined)
    return { place: words.t('store.placeBrowser'), restart: words.t('store.restartBrowser'), app: false };
  const place = hostName.includes('macos') ? 'store.placeMac' : 'store.placeApp';
  return { place: words.t(place), restart: words.t('store.restartApp'), app: true };
}
