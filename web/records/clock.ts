/**
 * Hands out stamps that strictly increase, even when the system clock goes
 * back: each is the later of the clock reading and one past the last stamp.
 */
export class MonotonicClock {
  private lastStamp: number | undefined;

  constructor(lastTs?: number) {
    if (lastTs !== undefined && !Number.isSafeInteger(lastTs)) {
      throw new RangeError(`MonotonicClock: lastTs is ${String(lastTs)}; expected an integer number of milliseconds`);
    }
    this.lastStamp = lastTs;
  }

  static async fromStore(store: { lastTimestamp(): Promise<number | undefined> }): Promise<MonotonicClock> {
    return new MonotonicClock(await store.lastTimestamp());
  }

  get last(): number | undefined {
    return this.lastStamp;
  }

  next(now: number): number {
    const reading = readClock(now);
    const stamp = this.lastStamp === undefined ? reading : Math.max(reading, this.lastStamp + 1);
    this.lastStamp = stamp;
    return stamp;
  }

  aheadBy(now: number): number {
    const reading = readClock(now);
    return this.lastStamp === undefined ? 0 : Math.max(0, this.lastStamp - reading);
  }
}

function readClock(now: number): number {
  if (typeof now !== 'number' || !Number.isFinite(now)) {
    throw new RangeError(`MonotonicClock: clock reading is ${String(now)}; expected milliseconds since the epoch`);
  }
  return Math.floor(now);
}
