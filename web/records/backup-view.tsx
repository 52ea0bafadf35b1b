// The automatic backup in the settings sheet: its state in one sentence and
// the buttons that choose, replace or turn off the folder.
import { useEffect, useState } from 'preact/hooks';
import type { Words } from '../i18n/words';
import type { BackupSchedule, BackupState } from './backup-schedule';

/** A backup time in the words' language (medium date, short time), or as UTC when that cannot be done. */
export function backupTime(ms: number, language: string): string {
  try {
    return new Intl.DateTimeFormat(language, { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(ms));
  } catch {
    return new Date(ms).toISOString().slice(0, 16).replace('T', ' ');
  }
}

/** What the view says and offers in a state: `asking`, `off`, `existing` or `on`. */
export function backupMode(state: BackupState): 'asking' | 'off' | 'existing' | 'on' {
  if (state.folder === undefined) return 'asking';
  if (state.folder === null) return 'off';
  return state.existing ? 'existing' : 'on';
}

/** What the backup line of the settings needs: the schedule, the catalogue's words and a way to announce a change. */
export interface BackupViewProps {
  schedule: BackupSchedule;
  words: Words;
  announce: (text: string) => void;
}

/** The automatic backup in the settings: its state in one sentence and the buttons that choose, replace or turn off the folder. */
export function BackupView({ schedule, words, announce }: BackupViewProps) {
  const [state, setState] = useState<BackupState>(schedule.state());
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    setState(schedule.state());
    return schedule.subscribe(setState);
  }, [schedule]);

  const mode = backupMode(state);
  const folder = state.folder ?? undefined;
  const time = (ms: number) => backupTime(ms, words.language);

  /** Runs one action at a time; its announcement follows success, the failure sentence a failure. */
  const act = (action: () => Promise<unknown>, success: () => string | undefined) => async () => {
    if (busy) return;
    setBusy(true);
    try {
      const answer = await action();
      const text = answer === null ? undefined : success();
      if (text) announce(text);
    } catch (error) {
      announce(
        words.t('settings.backupFailed', {
          folder: schedule.state().folder?.name ?? '',
          reason: error instanceof Error ? error.message : String(error),
        }),
      );
    } finally {
      setBusy(false);
    }
  };
  const started = () => {
    const name = schedule.state().folder?.name;
    return name === undefined ? undefined : words.t('settings.backupStarted', { folder: name });
  };

  let sentence = '';
  if (mode === 'off') sentence = words.t('settings.backupOff');
  else if (mode === 'existing' && folder) {
    sentence = words.t('settings.backupExisting', {
      file: folder.file,
      time: folder.writtenAt === undefined ? '' : time(folder.writtenAt),
    });
  } else if (mode === 'on' && folder)
    sentence = words.t('settings.backupOn', { file: folder.file, folder: folder.name });

  return (
    <section
      class="fenn-backup"
      data-backup={mode}
      data-backup-folder={folder?.path}
      aria-labelledby="fenn-backup-label"
    >
      <h3 id="fenn-backup-label" class="fenn-backup-label">
        {words.t('settings.backup')}
      </h3>
      {sentence && (
        <p class="fenn-backup-state" title={folder?.path}>
          {sentence}
        </p>
      )}
      {mode === 'on' &&
        folder &&
        (folder.writtenAt === undefined ? (
          <p class="fenn-backup-written">{words.t('settings.backupNotYet')}</p>
        ) : (
          <p class="fenn-backup-written" data-backup-written={time(folder.writtenAt)}>
            {words.t('settings.backupWritten', { time: time(folder.writtenAt) })}
          </p>
        ))}
      {state.problem && (
        <p class="fenn-backup-problem" role="alert">
          {words.t('settings.backupFailed', { folder: folder?.name ?? '', reason: state.problem })}
        </p>
      )}
      {mode !== 'asking' && (
        <div class="fenn-backup-actions">
          {mode === 'existing' && (
            <button type="button" disabled={busy} aria-disabled={busy} onClick={act(() => schedule.replace(), started)}>
              {words.t('settings.backupReplace')}
            </button>
          )}
          <button type="button" disabled={busy} aria-disabled={busy} onClick={act(() => schedule.choose(), started)}>
            {words.t(folder ? 'settings.backupChange' : 'settings.backupChoose')}
          </button>
          {folder && (
            <button
              type="button"
              disabled={busy}
              aria-disabled={busy}
              onClick={act(
                () => schedule.stop(),
                () => words.t('settings.backupStopped'),
              )}
            >
              {words.t('settings.backupStop')}
            </button>
          )}
        </div>
      )}
    </section>
  );
}
