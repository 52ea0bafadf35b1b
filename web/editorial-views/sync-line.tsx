// The sync line: where the book's branch stands against its remote, and a Sync button where
// the folder's Git reaches one.
import { useState } from 'preact/hooks';
import { type SyncState, syncStateText, syncText } from '../history/editorial-sync';
import type { Versioning } from '../editor/backend';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

/** Properties of the sync line. */
export interface SyncLineProps {
  readonly backend: EditorialBackend;
  readonly versioning: Versioning;
  /** Where the branch stands; the window's Git always has no network. */
  readonly sync: SyncState | undefined;
  readonly act: EditorialPartProps['act'];
}

/** One sentence on the sync, with its button when the backend can sync; nothing when sync is off or has no remote. */
export function SyncLine({ backend, versioning, sync, act }: SyncLineProps) {
  const [syncing, setSyncing] = useState(false);
  if (versioning !== 'versioned' || !sync || sync.kind === 'off' || sync.kind === 'no-remote') return null;
  const remote = sync.remote?.name ?? 'the remote';
  const urgent = sync.ahead > 0 || sync.behind > 0 || sync.problem !== undefined;
  const run = backend.sync?.bind(backend);
  return (
    <p class="fenn-ed-sync" data-sync={sync.kind}>
      <span>{syncStateText(sync)}</span>
      {run && sync.kind !== 'no-network' && (
        <button
          type="button"
          class={urgent ? 'fenn-ed-primary' : 'fenn-ed-link'}
          disabled={syncing}
          aria-label={syncing ? `Syncing with ${remote}` : `Sync with ${remote}`}
          onClick={() => {
            setSyncing(true);
            void act(async () => {
              try {
                const after = await run();
                return syncText(after) || syncStateText(after);
              } finally {
                setSyncing(false);
              }
            });
          }}
        >
          {syncing ? 'Syncing…' : 'Sync'}
        </button>
      )}
    </p>
  );
}
