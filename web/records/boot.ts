// What the page does for the learner's records when it starts: it opens the
// page's one store opener (the host's profile database on the desktop, the
// database worker in a browser) and, when the host can write backups, starts
// the backup schedule. The application root calls it once and keeps the answer.
import { BackupSchedule, hasBackupHost } from './backup-schedule';
import { createDatabaseWorker } from './database-worker';
import { type OpenerOptions, pageStoreOpener, type StoreOpener } from './opener';
import { progressFileOf } from './progress-file';
import type { FennHost } from '../shell/host/contract';

/** What starting the records gives the page: the store opener, the backup schedule when there is one, and a way to stop both. */
export interface RecordsBoot {
  opener: StoreOpener;
  /** Present when the host offers the four backup methods. */
  backups?: BackupSchedule;
  dispose(): void;
}

/** What starting the records needs: the host, the launch profile, the page's storage and the pieces to open the store with. */
export interface RecordsBootOptions {
  host: FennHost | undefined;
  /**
   * The profile whose database the host opens (the launch profile). Backups are
   * kept per that profile; the opener, its Web Lock and the settings stay `default`.
   */
  launchProfile?: string;
  storage?: Storage;
  page?: Document;
  /** Opens the store only when the opener's `start` is called (the page starts it after its first screen). */
  deferred?: boolean;
  /** The page's opener by default; tests make their own. */
  makeOpener?: (options: OpenerOptions) => StoreOpener;
  createWorker?: () => Worker;
}

/** Starts the learner records: opens the profile's store on the host or in a worker and schedules backups where the host keeps them. */
export function startRecords({
  host,
  launchProfile,
  storage,
  page,
  deferred = false,
  makeOpener = pageStoreOpener,
  createWorker = createDatabaseWorker,
}: RecordsBootOptions): RecordsBoot {
  const openSqlDriver = host?.openSqlDriver?.bind(host);
  const opener = makeOpener(
    openSqlDriver ? { openDriver: (profile) => openSqlDriver(profile), deferred } : { createWorker, deferred },
  );
  let backups: BackupSchedule | undefined;
  if (hasBackupHost(host)) {
    backups = new BackupSchedule(host, opener, {
      profile: launchProfile ?? opener.profile,
      page,
      memory: storage,
      exportText: (store) => progressFileOf(store, { storage }, opener.profile),
    });
  }
  return { opener, backups, dispose: () => backups?.dispose() };
}
