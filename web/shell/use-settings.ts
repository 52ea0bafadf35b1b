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
    // A record equal to the one shown keeps its identity, so nothing that depends on it (the
    // words, every screen below) renders again for nothing.
    const reread = () => {
      const next = readSettings(storage, profile);
      setRecord((shown) => (JSON.stringify(shown) === JSON.stringify(next) ? shown : next));
    };
    reread();
    return onSettingsChange(reread);
  }, [profile, storage]);
  return record;
}
