// Tests only: the launch information of a self-test run on one book.
import type { LaunchInfo } from '../shell/host/commands';

/** A self-test launch on `packagePath` with a 120 s timeout. */
export function selfTestLaunch(packagePath: string): LaunchInfo {
  return {
    platform: 'linux',
    packagePath,
    packageError: null,
    profile: 'self-test',
    selfTest: { timeoutMs: 120000, launchedAtMs: 1000 },
    decimalMark: '.',
  };
}
