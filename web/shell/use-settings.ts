// The settings record of a profile as a hook: re-read on every settings write.
import { useEffect, useState } from 'preact/hooks';
import { onSettingsChange, readSettings, type ReaderSettings } from './settings-store';

/** The page's local storage, or nothing where touching it throws. */
export function pageStorage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The current settings of a profile, following every write from any screen. */
export function useSettings(profile = 'default', storage: Storage | undefined = pageStorage()): ReaderSettings {
  const [record, setRecord] = useState(() => readSettings(storage, profile));
  useEffect(() => {
    setRecord(readSettings(storage, profile));
    return onSettingsChange(() => setRecord(readSettings(storage, profile)));
  }, [profile, storage]);
  return record;
}
