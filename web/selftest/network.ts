// What the page asked of the network, and the host calls it made, read from its performance
// entries and its policy violations.
import { MEASURE_PREFIX } from '../shell/host/commands';

import { isLocalAddress } from './local-address';
import type { ViolationRecord } from './violations';

/** An address that never resolves (the top-level domain "invalid" is reserved), fetched to prove the policy refuses the network. */
export const NETWORK_PROBE = 'https://self-test.fennwold.invalid/probe';
/** The probe's origin: violations that start with it are the probe's own. */
export const NETWORK_PROBE_ORIGIN = new URL(NETWORK_PROBE).origin;

/** One page's requests (navigation and resource timing names) and its policy refusals. */
export interface NetworkRecord {
  requests: string[];
  violations: ViolationRecord[];
}

/** One timed host call: the host layer measures its file and shelf calls. */
export interface HostCallRecord {
  call: string;
  at: number;
  ms: number;
  bytes: number;
}

/** What the report says about the network over every record given. */
export interface NetworkSummary {
  nonLocalRequests: string[];
  refusedAttempts: ViolationRecord[];
}

type PerformanceLike = Pick<Performance, 'getEntriesByType'>;

/** The page's network record: the distinct names of its navigation and resource entries, and a copy of the violations. */
export function networkRecord(performance: PerformanceLike, violations: readonly ViolationRecord[]): NetworkRecord {
  const names = new Set<string>();
  for (const type of ['navigation', 'resource']) {
    for (const entry of performance.getEntriesByType(type)) names.add(entry.name);
  }
  return { requests: [...names], violations: violations.map((v) => ({ ...v })) };
}

/** The host calls the page measured, oldest first. */
export function hostCallRecords(performance: PerformanceLike): HostCallRecord[] {
  return performance
    .getEntriesByType('measure')
    .filter((entry) => entry.name.startsWith(MEASURE_PREFIX))
    .map((entry) => {
      const detail = (entry as PerformanceMeasure).detail as { bytes?: unknown } | null | undefined;
      return {
        call: entry.name.slice(MEASURE_PREFIX.length),
        at: Math.round(entry.startTime),
        ms: Math.round(entry.duration),
        bytes: typeof detail?.bytes === 'number' ? detail.bytes : 0,
      };
    })
    .sort((a, b) => a.at - b.at);
}

/** The requests that left the app's own addresses and the refusals other than the probe's, over all records. */
export function networkSummary(records: readonly NetworkRecord[]): NetworkSummary {
  const nonLocal = new Set<string>();
  const refusedAttempts: ViolationRecord[] = [];
  for (const record of records) {
    for (const name of record.requests) if (!isLocalAddress(name)) nonLocal.add(name);
    for (const v of record.violations) if (!v.blockedURI.startsWith(NETWORK_PROBE_ORIGIN)) refusedAttempts.push(v);
  }
  return { nonLocalRequests: [...nonLocal], refusedAttempts };
}
