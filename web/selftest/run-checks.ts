// Runs checks one at a time into results; a failed fatal check leaves the rest not run.
import { SelfTestFailure, SelfTestSkip, type Check, type CheckResult } from './results';

/** What the progress callback hears: a check starting, or a check's whole result. */
export type CheckProgress = { check: string; phase: 'start' } | ({ phase: 'end' } & CheckResult);

/** The outcome of one run of checks. */
export interface ChecksRun<Env> {
  ok: boolean;
  checks: CheckResult[];
  env: Env;
}

// A plain error or a check's own failure speaks for itself; any other kind is named, so a
// type error or a timeout says what it was.
function failureText(error: unknown): string {
  if (error instanceof SelfTestFailure) return error.message;
  if (error instanceof Error) return error.name === 'Error' ? error.message : `${error.name}: ${error.message}`;
  return String(error);
}

/** Runs `checks` in order, reporting each start and result to `progress`. */
export async function runChecks<Env>(
  checks: readonly Check[],
  env: Env,
  progress: (event: CheckProgress) => void = () => {},
  now: () => number = () => performance.now(),
): Promise<ChecksRun<Env>> {
  const results: CheckResult[] = [];
  let fatalFailure: string | null = null;
  const record = (result: CheckResult) => {
    results.push(result);
    progress({ phase: 'end', ...result });
  };
  for (const check of checks) {
    if (fatalFailure !== null) {
      record({ name: check.name, ok: false, ms: 0, error: `not run: ${fatalFailure} failed` });
      continue;
    }
    progress({ check: check.name, phase: 'start' });
    const start = now();
    try {
      const answer = await check.run();
      const ms = Math.round(now() - start);
      if (answer instanceof SelfTestSkip) {
        record({ name: check.name, ok: true, skipped: true, ms, detail: answer.detail });
      } else {
        record(
          answer === undefined
            ? { name: check.name, ok: true, ms }
            : { name: check.name, ok: true, ms, detail: answer },
        );
      }
    } catch (error) {
      const ms = Math.round(now() - start);
      const result: CheckResult = { name: check.name, ok: false, ms, error: failureText(error) };
      if (error instanceof SelfTestFailure && error.detail !== undefined) result.detail = error.detail;
      record(result);
      if (check.fatal) fatalFailure = check.name;
    }
  }
  return { ok: results.every((r) => r.ok), checks: results, env };
}
