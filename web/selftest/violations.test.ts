import { describe, expect, it } from 'vitest';
import { MAX_VIOLATIONS, ViolationCollector } from './violations';

describe('ViolationCollector', () => {
  it('keeps the first 200 violations and drops the 201st', () => {
    const collector = new ViolationCollector();
    for (let i = 1; i <= MAX_VIOLATIONS + 1; i++) {
      collector.add({ blockedURI: `https://x.invalid/${i}`, effectiveDirective: 'connect-src' });
    }
    const records = collector.records();
    expect(records).toHaveLength(200);
    expect(records[199].blockedURI).toBe('https://x.invalid/200');
    expect(records.some((r) => r.blockedURI.endsWith('/201'))).toBe(false);
  });

  it('takes the effective directive, else the violated one, and an empty source when there is none', () => {
    const collector = new ViolationCollector();
    collector.add({
      blockedURI: 'a',
      effectiveDirective: 'img-src',
      violatedDirective: 'default-src',
      sourceFile: 'f.js',
    });
    collector.add({ blockedURI: 'b', effectiveDirective: '', violatedDirective: 'default-src', sourceFile: null });
    expect(collector.records()).toEqual([
      { blockedURI: 'a', directive: 'img-src', source: 'f.js' },
      { blockedURI: 'b', directive: 'default-src', source: '' },
    ]);
    // A copy: the report cannot change what was collected.
    collector.records()[0].blockedURI = 'changed';
    expect(collector.records()[0].blockedURI).toBe('a');
  });
});
