// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { REVIEW_COMMENT, reviewCopy } from './review-copy';

afterEach(() => {
  document.body.innerHTML = '';
  document.documentElement.removeAttribute('data-review');
  localStorage.clear();
});

/** A review panel that asks for a name, opens a composer and keeps each comment where told. */
function reviewPanel(options: { keepOnDevice?: boolean } = {}) {
  const drafts = new Map<string, string>();
  document.documentElement.setAttribute('data-review', 'on');
  document.body.innerHTML = `<div class="fenn-rv" data-review-ready><aside id="fenn-rv-panel">
    <input type="text" /><button>Start reviewing</button>
    <div data-rv-thread>an earlier reviewer's thread</div>
    <button>Comment on the chapter</button></aside></div>`;
  const panel = document.getElementById('fenn-rv-panel')!;
  const [start, comment] = panel.querySelectorAll('button');
  start.addEventListener('click', () => panel.querySelector('input')!.remove());
  comment.addEventListener('click', () => {
    panel.insertAdjacentHTML(
      'beforeend',
      '<form class="fenn-rv-composer"><textarea></textarea><button type="button">Add comment</button></form>',
    );
    const form = panel.querySelector('form')!;
    form.querySelector('button')!.addEventListener('click', () => {
      const text = form.querySelector('textarea')!.value;
      panel.insertAdjacentHTML('beforeend', `<div data-rv-thread data-local>${text}</div>`);
      const record = JSON.stringify({ comments: [{ text }] });
      if (options.keepOnDevice !== false) localStorage.setItem('fennwold:review:book@1', record);
      drafts.set('fennwold:review:book@1', record);
    });
  });
  return drafts;
}

describe('reviewCopy', () => {
  it('writes a comment and finds it on the device and in the drafts folder', async () => {
    const drafts = reviewPanel();
    const answer = await reviewCopy({
      win: window as unknown as Window,
      readReviewDraft: async (k) => drafts.get(k) ?? null,
    });
    expect(answer).toEqual({ threads: 2, mine: 1, kept: 1, inAppData: true });
    expect(drafts.get('fennwold:review:book@1')).toContain(REVIEW_COMMENT);
  });

  it('fails when the review is not kept in local storage', async () => {
    reviewPanel({ keepOnDevice: false });
    await expect(reviewCopy({ win: window as unknown as Window })).rejects.toThrow(
      'the review was not kept on the device (no fennwold:review: entry in localStorage)',
    );
  });

  it('fails when the drafts folder never gets the comment', async () => {
    reviewPanel();
    await expect(reviewCopy({ win: window as unknown as Window, readReviewDraft: async () => null })).rejects.toThrow(
      'the review was not kept in the app data folder (reviews/) within 5 s',
    );
  });
});
