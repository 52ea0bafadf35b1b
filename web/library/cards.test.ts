import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package';
import one from '../reader/package/fixtures/first-steps/content/01-distance-and-time.json';
import two from '../reader/package/fixtures/first-steps/content/02-average-speed.json';
import { replayKey } from '../records/progress-cache';
import { buildProgressIndex } from '../records/progress-index';
import { chapterSkeleton } from './cards';

// Exercises of every shape the replay tells apart: choices (one and several), an order, code, nested in a section.
const shapes: ContentNode[] = [
  {
    type: 'section',
    children: [
      {
        type: 'fenn:exercise',
        id: 'pick',
        variants: 2,
        concepts: ['speed'],
        children: [
          { type: 'paragraph', children: [{ type: 'text', value: 'Which?' }] },
          {
            type: 'fenn:answer',
            id: 'a',
            answerType: 'choice',
            options: { multiple: 'true' },
            choices: [
              { id: 'x', label: 'X', children: [] },
              { id: 'y', label: 'Y' },
            ],
          },
          { type: 'fenn:answer', id: 'b', answerType: 'order', items: ['1', '2'] },
        ],
      },
    ],
  },
  {
    type: 'fenn:exercise',
    id: 'code',
    grader: 'graders/code.py',
    children: [{ type: 'fenn:answer', id: 'c', answerType: 'code' }],
  },
  {
    type: 'fenn:gate',
    id: 'g',
    requires: { kind: 'all', exercises: ['pick', 'code'] },
    certifies: ['speed'],
    children: [],
  },
];

describe("a card's chapters", () => {
  it("keep every exercise as the progress replay sees it, so the shelf and the reader share one book's saved replays", () => {
    const chapters = [
      { file: 'content/01.json', children: (one as { children: ContentNode[] }).children },
      { file: 'content/02.json', children: (two as { children: ContentNode[] }).children },
      { file: 'content/03.json', children: shapes },
    ];
    const graph = { concepts: { speed: { title: 'Speed', requires: [] } } };
    const full = buildProgressIndex({ bookId: 'b', graph, chapters });
    const card = buildProgressIndex({
      bookId: 'b',
      graph,
      chapters: chapters.map((c) => ({ file: c.file, children: chapterSkeleton(c.children) })),
    });
    expect(full.exercises.size).toBeGreaterThan(2);
    expect(replayKey(card, 1000)).toBe(replayKey(full, 1000));
    expect([...card.gates.values()]).toEqual([...full.gates.values()]);
  });
});
