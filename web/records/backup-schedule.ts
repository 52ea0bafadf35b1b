// The automatic backup of a profile's progress: every minute and whenever the
// page is hidden, the export is written into the learner's chosen folder, but
// only when there is progress to keep and it changed since the last write.
import { PROGRESS_LISTS, type ProfileDocument } from './profile';
import type { StoreOpener, StoreState } from './opener';
import type { LearnerStore } from './store';

/** The folder a profile's backups go to, as the native side describes it. */
export interface BackupFolder {
  name: string;
  path: string;
  file: string;
  writtenAt?: number;
}

/** What the schedule needs of the host: the four backup methods. */
export interface BackupHost {
  backupFolder(profile: string): Promise<BackupFolder | null>;
  chooseBackupFolder(profile: string): Promise<BackupFolder | null>;
  stopBackup(profile: string): Promise<void>;
  writeBackup(profile: string, bytes: Uint8Array): Promise<BackupFolder>;
}

/** The schedule's state: `folder` undefined while the first answer is awaited, null when backup is off. */
export interface BackupState {
  folder: BackupFolder | null | undefined;
  problem?: string;
  existing?: boolean;
}

/** The page whose visibility the schedule watches. */
export interface BackupPage {
  readonly visibilityState: DocumentVisibilityState;
  addEventListener(type: 'visibilitychange', listener: () => void): void;
  removeEventListener(type: 'visibilitychange', listener: () => void): void;
}

/** Builds the export document and its text of a store (with the profile's reader part). */
export type ExportText = (store: LearnerStore) => Promise<{ document: ProfileDocument; text: string }>;

/** How a backup schedule runs: its interval, the page whose hiding triggers a write, the profile, how the export is made and where its last write is remembered. */
export interface BackupScheduleOptions {
  every?: number;
  page?: BackupPage;
  /** The profile the backup commands are asked about; the opener's by default. */
  profile?: string;
  exportText: ExportText;
  /** Per profile, the `writtenAt` of the schedule's own last write, kept across reloads. */
  memory?: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
}

/** How often an automatic backup is written while the page is open. */
export const BACKUP_EVERY_MS = 60000;
/** Whether an export holds a record besides books: only then is it worth a backup. */
export function holdsProgress(document: ProfileDocument): boolean {
  return PROGRESS_LISTS.some((list) => document[list].length > 0);
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const lastWriteKey = (profile: string) => `fennwold:backup-written:${profile}`;

/** Whether the host offers all four backup methods. */
export function hasBackupHost(host: Partial<BackupHost> | undefined): host is BackupHost {
  return (
    !!host &&
    ['backupFolder', 'chooseBackupFolder', 'stopBackup', 'writeBackup'].every(
      (m) => typeof (host as Record<string, unknown>)[m] === 'function',
    )
  );
}

/** Writes a profile's export into its backup folder every minute and when the page is hidden, when there is new progress. */
export class BackupSchedule {
  readonly profile: string;
  private current: BackupState = { folder: undefined };
  private store: LearnerStore | undefined;
  private lastText: string | undefined;
  private chain: Promise<void> = Promise.resolve();
  private listeners = new Set<(state: BackupState) => void>();
  private readonly timer: ReturnType<typeof setInterval>;
  private readonly unfollow: () => void;
  private readonly onVisibility = () => {
    if (this.options.page?.visibilityState === 'hidden') void this.write();
  };

  constructor(
    private readonly host: BackupHost,
    opener: StoreOpener,
    private readonly options: BackupScheduleOptions,
  ) {
    this.profile = options.profile ?? opener.profile ?? 'default';
    this.unfollow = opener.subscribe((state: StoreState) => {
      this.store = state.kind === 'open' && state.backend !== 'memory' ? state.store : undefined;
    });
    this.timer = setInterval(() => void this.write(), options.every ?? BACKUP_EVERY_MS);
    options.page?.addEventListener('visibilitychange', this.onVisibility);
    void this.ask();
  }

  state(): BackupState {
    return this.current;
  }

  /** Calls the listener with every new state; gives a function that stops it. */
  subscribe(listener: (state: BackupState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Lets the learner pick a folder; a folder that already holds a backup waits for Replace. */
  async choose(): Promise<BackupFolder | null> {
    const answer = await this.host.chooseBackupFolder(this.profile);
    if (answer === null) return null;
    this.lastText = undefined;
    if (answer.writtenAt === undefined) {
      this.set({ folder: answer });
      await this.request(true);
    } else {
      this.set({ folder: answer, existing: true });
    }
    return answer;
  }

  /** Replaces the backup file already in the folder with the progress here. */
  async replace(): Promise<void> {
    if (!this.current.folder) return;
    this.set({ folder: this.current.folder });
    await this.request(true);
  }

  /** Turns the backup off; the file in the folder stays. */
  async stop(): Promise<void> {
    await this.host.stopBackup(this.profile);
    this.lastText = undefined;
    this.options.memory?.removeItem(lastWriteKey(this.profile));
    this.set({ folder: null });
  }

  /** Asks for a write (done only when there is something new to keep). */
  write(): Promise<void> {
    return this.request(false);
  }

  dispose(): void {
    clearInterval(this.timer);
    this.options.page?.removeEventListener('visibilitychange', this.onVisibility);
    this.unfollow();
    this.listeners.clear();
  }

  private set(state: BackupState): void {
    this.current = state;
    for (const listener of [...this.listeners]) listener(state);
  }

  private async ask(): Promise<void> {
    try {
      const folder = await this.host.backupFolder(this.profile);
      // A file this page's profile did not write last (another device, an earlier install)
      // waits for the learner's choice, as when it is chosen.
      const mine = this.options.memory?.getItem(lastWriteKey(this.profile));
      const existing = !!folder && folder.writtenAt !== undefined && mine !== String(folder.writtenAt);
      this.set(existing ? { folder, existing: true } : { folder });
    } catch (error) {
      this.set({ folder: null, problem: messageOf(error) });
    }
  }

  /** Chains a write behind the one running, so two never overlap. */
  private request(forced: boolean): Promise<void> {
    const next = this.chain.then(() => this.run(forced));
    this.chain = next.catch(() => undefined);
    return next;
  }

  private async run(forced: boolean): Promise<void> {
    const folder = this.current.folder;
    const store = this.store;
    if (!folder || !store || this.current.existing) return;
    let text: string;
    try {
      const built = await this.options.exportText(store);
      if (!holdsProgress(built.document)) return;
      text = built.text;
    } catch (error) {
      this.set({ ...this.current, problem: messageOf(error) });
      return;
    }
    if (!forced && text === this.lastText) return;
    try {
      const answer = await this.host.writeBackup(this.profile, new TextEncoder().encode(text));
      this.lastText = text;
      if (answer.writtenAt !== undefined)
        this.options.memory?.setItem(lastWriteKey(this.profile), String(answer.writtenAt));
      if (this.current.folder === folder) this.set({ folder: answer });
    } catch (error) {
      this.set({ folder: this.current.folder, existing: this.current.existing, problem: messageOf(error) });
    }
  }
}
