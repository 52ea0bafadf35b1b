// What the app root tells every screen about the learner's progress: the store,
// whether it runs in the program, where progress is kept, the clock and backups.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { BackupSchedule } from '../records/backup-schedule';
import type { StoreOpener } from '../records/opener';
import type { FennHost } from './host/contract';

/** The progress context the settings dialog and the library read. */
export interface ProgressInfo {
  state: StoreOpener;
  /** True inside the desktop program. */
  inApp: boolean;
  /** Where progress is kept, in the screen's words ("in this app"). */
  place: string;
  now: () => number;
  backup?: BackupSchedule;
  /** The host's save and open dialogs, for the progress file. */
  host?: Pick<FennHost, 'saveFile' | 'openFile'>;
}

/** The progress context; absent outside the app root. */
export const ProgressContext = createContext<ProgressInfo | undefined>(undefined);

/** The progress context in force, or nothing outside the app root. */
export function useProgress(): ProgressInfo | undefined {
  return useContext(ProgressContext);
}
