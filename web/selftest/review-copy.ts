// The review mode's part of the `review-mode` check, for a book opened as a review copy: a
// comment written in the panel is kept on the device and in the app's data folder.
import { buttonLabelled, enabled, typeInto } from './page-actions';
import { pollUntil } from './poll';
import { SelfTestFailure } from './results';

/** The comment the check writes. */
export const REVIEW_COMMENT = "Read in the Linux app's self-test.";
/** The reviewer's name the check gives when asked. */
export const REVIEWER_NAME = 'Self-test';
/** The local storage keys the review mode keeps its reviews under start with this. */
export const REVIEW_STORAGE_PREFIX = 'fennwold:review:';

/** What the review copy check uses: the page, and the draft reader when the host has one. */
export interface ReviewCopyContext {
  win: Window;
  readReviewDraft?(key: string): Promise<string | null>;
}

function storageKeys(win: Window): string[] {
  try {
    const storage = win.localStorage;
    return Array.from({ length: storage.length }, (_, i) => storage.key(i) ?? '').filter((k) =>
      k.startsWith(REVIEW_STORAGE_PREFIX),
    );
  } catch {
    return [];
  }
}

/** Writes one comment in the review panel and finds it kept on the device and in the app's data folder. */
export async function reviewCopy({ win, readReviewDraft }: ReviewCopyContext): Promise<unknown> {
  const doc = win.document;
  await pollUntil(
    'the review mode',
    () =>
      doc.documentElement.getAttribute('data-review') === 'on' && doc.querySelector('.fenn-rv[data-review-ready]')
        ? true
        : null,
    10_000,
  );
  const panel = () => doc.getElementById('fenn-rv-panel') ?? doc.body;
  const press = async (label: string, ms: number, what = label) => {
    const button = await pollUntil(
      what,
      () => {
        const b = buttonLabelled(panel(), label);
        return enabled(b) ? b : null;
      },
      ms,
    );
    button.click();
  };
  const name = panel().querySelector<HTMLInputElement>('input[type="text"], input:not([type])');
  if (name) {
    typeInto(name, REVIEWER_NAME);
    await press('Start reviewing', 3000, 'the name to be taken');
  }
  const local = () => panel().querySelectorAll('[data-rv-thread][data-local]').length;
  const before = local();
  await press('Comment on the chapter', 5000);
  const field = await pollUntil(
    "the new comment's field",
    () => panel().querySelector<HTMLTextAreaElement>('form.fenn-rv-composer textarea'),
    3000,
  );
  typeInto(field, REVIEW_COMMENT);
  await press('Add comment', 3000);
  await pollUntil('the comment in the panel', () => (local() > before ? true : null), 3000);
  const keys = storageKeys(win);
  if (keys.length === 0)
    throw new SelfTestFailure('the review was not kept on the device (no fennwold:review: entry in localStorage)');
  let inAppData: boolean | null = null;
  if (readReviewDraft) {
    try {
      await pollUntil(
        'the review in the app data folder',
        async () => {
          for (const key of keys) if ((await readReviewDraft(key))?.includes(REVIEW_COMMENT)) return true;
          return null;
        },
        5000,
        100,
      );
      inAppData = true;
    } catch {
      throw new SelfTestFailure('the review was not kept in the app data folder (reviews/) within 5 s', { keys });
    }
  }
  return {
    threads: panel().querySelectorAll('[data-rv-thread]').length,
    mine: local(),
    kept: keys.length,
    inAppData,
  };
}
