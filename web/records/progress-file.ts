// The progress export as a file: the store's records with the reader's part
// (places, settings, kept draws) gathered from the page, written as
// two-space JSON with a final line feed; and the reader part restored on import.
import { canonicalCopy } from './canonical';
import type { ProfileDocument, ReaderPart } from './profile';
import type { LearnerStore } from './store';
import { readDraws, replaceDraws } from '../reader/draws-store';
import { readPlaces, replacePlaces } from '../shell/places-store';
import { readSettings, type ReaderSettings, writeSettings } from '../shell/settings-store';

/** The media type of an exported progress file. */
export const EXPORT_TYPE = 'application/json';

/** The page's storage the reader part lives in. */
export interface ReaderStorage {
  storage: Storage | undefined;
}

/** The reader part of a profile: its places, settings (as the export keeps them) and kept draws. */
export function readerPart({ storage }: ReaderStorage, profile: string): ReaderPart {
  const stored = readSettings(storage, profile);
  const settings: Record<string, unknown> = {};
  if (stored.language !== undefined) settings.language = stored.language;
  if (stored.levelStep === -1 || stored.levelStep === 1) settings.levelStep = stored.levelStep;
  if (stored.reviewer !== undefined) settings.reviewer = stored.reviewer;
  return canonicalCopy<ReaderPart>({ places: readPlaces(storage), settings, draws: readDraws(storage) }, 'reader');
}

/** The whole export of a store with the profile's reader part, and its text as written to a file. */
export async function progressFileOf(
  store: LearnerStore,
  where: ReaderStorage,
  profile: string,
): Promise<{
  document: ProfileDocument;
  text: string;
}> {
  const document = await store.exportProfile();
  document.reader = readerPart(where, profile);
  return { document, text: `${JSON.stringify(document, null, 2)}\n` };
}

/** The export's file name for a moment: "fennwold-progress-" and its UTC date. */
export function exportFileName(now: Date): string {
  return `fennwold-progress-${now.toISOString().slice(0, 10)}.json`;
}

/**
 * Restores an imported reader part: places and draws become the file's; the
 * settings become the file's, keeping an experiment switch that is on.
 */
export function applyReaderPart({ storage }: ReaderStorage, profile: string, reader: ReaderPart): void {
  replacePlaces(storage, reader.places);
  const current = readSettings(storage, profile);
  const next: ReaderSettings = { ...(reader.settings as ReaderSettings) };
  if (current.pressExamples) next.pressExamples = true;
  writeSettings(storage, profile, next);
  replaceDraws(storage, reader.draws);
}
