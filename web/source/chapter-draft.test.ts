import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { ChapterDraft } from './chapter-draft';

const freeze = <T>(value: T): T => {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    Object.values(value).forEach(freeze);
  }
  return value;
};

describe('a chapter draft', () => {
  it('copies the written node and those above it, and shares every other node', () => {
    const predict: ContentNode = { type: 'fenn:predict', answerType: 'number' };
    const bound: ContentNode = { type: 'fenn:predict', answerType: 'number' };
    const untouched: ContentNode = { type: 'paragraph', children: [{ type: 'text', value: 'Hi.' }] };
    const explore: ContentNode = { type: 'fenn:explore', predict, children: [untouched] };
    const cell: ContentNode = { type: 'fenn:cell', predicts: [bound] };
    const chapter = freeze({ file: 'chapters/a.md', children: [explore, cell, untouched] });

    const draft = new ChapterDraft(chapter);
    expect(draft.result()).toBe(chapter);
    draft.write([explore, predict]).input = 'numeral';
    draft.write([explore]).enumerator = '1.1';
    // A path may name the copies already made.
    draft.write([draft.children[1], bound]).working = 'calculator';
    const result = draft.result();

    expect(result.children[0]).toEqual({ ...explore, enumerator: '1.1', predict: { ...predict, input: 'numeral' } });
    expect((result.children[1].predicts as ContentNode[])[0]).toEqual({ ...bound, working: 'calculator' });
    expect(result.children[2]).toBe(untouched);
    expect(result.children[0].children![0]).toBe(untouched);
    expect(chapter.children[0]).toEqual({ type: 'fenn:explore', predict, children: [untouched] });
  });

  it('refuses a path that does not run from parent to child', () => {
    const a: ContentNode = { type: 'paragraph', children: [] };
    const b: ContentNode = { type: 'text', value: 'x' };
    const draft = new ChapterDraft({ file: 'chapters/a.md', children: [a, b] });
    expect(() => draft.write([a, b])).toThrow('a draft path must run from parent to child');
  });
});
