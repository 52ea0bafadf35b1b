// Whether the learner's store has got past opening: work that competes with its opening for the
// program's channel waits for this.
import { useEffect, useState } from 'preact/hooks';
import type { StoreOpener } from '../records/opener';

/** True once the opener has published a state (open, busy or lost), and at once without an opener. */
export function useStoreSettled(opener: StoreOpener | undefined): boolean {
  const [settled, setSettled] = useState(opener === undefined);
  useEffect(() => {
    setSettled(opener === undefined);
    return opener?.subscribe(() => setSettled(true));
  }, [opener]);
  return settled;
}
