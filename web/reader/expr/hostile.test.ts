// Expressions made to hang or exhaust the page: each ends in an expression error or a value,
// within bounded time and memory.
import { describe, expect, it } from 'vitest';
import { ExprError, ExprUndefined } from './errors';
import { check, evaluate, makeEnv, RANDVEC_LIMIT, type Env } from './evaluate';
import { MAX_GRAPH_NODES } from './functions';
import { parseExpression } from './parser';
import { forSeed } from './rng';
import { MAX_AUTHOR_LENGTH } from './tokens';
import { valueWords } from './values';

const seeded = () => makeEnv({ rng: forSeed('book', 'ex', 3, 'vars') });

function outcome(text: string, env: Env = makeEnv({})): string {
  try {
    const node = parseExpression(text, { mode: 'author', names: env.names });
    check(node, env);
    return valueWords(evaluate(node, env));
  } catch (e) {
    if (e instanceof ExprUndefined) return `no value: ${e.reason}`;
    if (e instanceof ExprError) return `${e.code}: ${e.message}`;
    throw e;
  }
}

/** The outcome, failing the test when it took longer than three seconds (the cases took minutes or memory once). */
function quickly(text: string, env?: Env): string {
  const started = performance.now();
  const out = outcome(text, env);
  expect(performance.now() - started).toBeLessThan(3000);
  return out;
}

const path = (nodes: number) => `[${Array.from({ length: nodes - 1 }, (_, i) => `[${i + 1}, ${i + 2}]`).join(', ')}]`;

describe('graphs work on the nodes present', () => {
  it.each([
    ['connected([[1, 2^32]])', 'false'], // a RangeError once
    ['connected([[1, 10^8]])', 'false'], // 26 s and 2 GB once
    ['shortest([[1, 10^9]], 1, 2)', 'no value: no route joins node 1 to node 2'], // out of memory once
    ['shortest([[1, 10^9, 4]], 1, 10^9)', '4'],
    ['shortestroute([[1, 10^9], [10^9, 3]], 3, 1)', '(1, 1)'],
    ['shortest([[5, 10^9]], 2, 2)', '0'],
    ['connected([[2, 3], [3, 1]])', 'true'],
    ['connected([[2, 3]])', 'false'], // node 1 stands apart
    ['connected([[1, 2], [2, 3], [3, 1]], (0, 1, 1))', 'true'],
  ])('%s is %s', (text, expected) => {
    expect(quickly(text)).toBe(expected);
  });

  it('keeps the lowest-numbered node first on ties and edge-row order for the route', () => {
    expect(outcome('shortestroute([[1, 3, 1], [1, 2, 1], [2, 4, 1], [3, 4, 1]], 1, 4)')).toBe('(0, 1, 1, 0)');
    expect(outcome('shortestroute([[1, 2, 1], [1, 2, 1]], 1, 2)')).toBe('(1, 0)');
  });

  it(`refuses edges that join more than ${MAX_GRAPH_NODES} different nodes`, () => {
    expect(quickly(`connected(${path(MAX_GRAPH_NODES)})`)).toBe('true');
    expect(quickly(`connected(${path(MAX_GRAPH_NODES + 1)})`)).toBe(
      `type: connected: the edges join more than ${MAX_GRAPH_NODES} different nodes`,
    );
  });
});

describe('drawing is bounded', () => {
  it('refuses a randvec longer than the limit without drawing it', () => {
    expect(quickly('randvec(10^9, 1..6)', seeded())).toBe(
      `type: randvec: the length must be at most ${RANDVEC_LIMIT}, found 1000000000`,
    );
    expect(quickly(`count(randvec(${RANDVEC_LIMIT}, 1..6))`, seeded())).toBe(String(RANDVEC_LIMIT));
  });

  it("counts randvec's draws toward the evaluation's step budget, before drawing", () => {
    // The nested sums take 98 × 10,000 + 98 or 99 × 10,000 + 99 steps of the 1,000,000.
    expect(outcome('sum(sum(1, j, 1..10000), k, 1..98) + count(randvec(10000, 1..6))', seeded())).toBe('990000');
    expect(outcome('sum(sum(1, j, 1..10000), k, 1..99) + count(randvec(10000, 1..6))', seeded())).toBe(
      'type: the draws and sums run over more than 1000000 values in all',
    );
  });
});

describe('author texts have an early length limit', () => {
  it('refuses a text of a million characters before reading it', () => {
    const text = Array(500_000).fill('1').join('+');
    expect(quickly(text)).toBe(`syntax: the expression is too long (more than ${MAX_AUTHOR_LENGTH} characters)`);
  });

  it('reads a long flat text within the limit', () => {
    const text = Array(100).fill('1').join('+');
    expect(quickly(text)).toBe('100');
  });
});
