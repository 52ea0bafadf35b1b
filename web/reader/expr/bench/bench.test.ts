import { describe, expect, it } from 'vitest';
import { runBench } from './bench';

describe('benchmark', () => {
  it('our values agree with mathjs on every case before anything is timed', () => {
    // runBench throws when the two engines give different numbers at a sample point.
    const rows = runBench(20, 5);
    expect(rows.map((r) => r.what)).toEqual([
      'parse + evaluate (expressions per second)',
      'evaluate a parsed tree (evaluations per second)',
      'formula answer check, 8 pairs at 20 points (checks per second)',
    ]);
    for (const r of rows) expect(r.ours).toBeGreaterThan(0);
  });
});
