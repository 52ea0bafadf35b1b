// A channel for tests that records every request as the program would receive
// it (command, body and headers) and answers from a table, the way the native
// dispatcher answers: a value, or a rejection with the error string.

import type { CommandHeaders, HostChannel, NativeEvent } from './channel';

/** One command the fake channel received. */
export interface RecordedCall {
  command: string;
  /** The JSON body, or undefined when the call was sent with a raw body or none. */
  args?: Record<string, unknown>;
  /** The raw body, when the call carried bytes. */
  body?: Uint8Array;
  headers?: CommandHeaders;
}

/** How the fake channel answers a command. */
export type Answer = (call: RecordedCall) => unknown;

/** A channel for tests that records every call and answers from a table. */
export interface FakeChannel extends HostChannel {
  calls: RecordedCall[];
  answers: Map<string, Answer>;
  /** Sends a native event to every listener of that name. */
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  /** Events whose registration fails. */
  failListen: Set<string>;
}

/** Rejects the way the dispatcher does: with a bare string. */
export function nativeError(message: string): Answer {
  return () => {
    throw message;
  };
}

/** Makes a fake channel with answers by command name. */
export function fakeChannel(answers: Record<string, Answer | unknown> = {}): FakeChannel {
  const listeners = new Map<string, Set<(e: NativeEvent) => void>>();
  const channel: FakeChannel = {
    calls: [],
    answers: new Map(),
    failListen: new Set(),
    async invoke(command, args, options) {
      const call: RecordedCall = { command };
      if (args instanceof Uint8Array) call.body = args;
      else if (args !== undefined) call.args = args;
      if (options?.headers) call.headers = options.headers;
      channel.calls.push(call);
      // Let the caller's synchronous code run first, as with a real round trip.
      await Promise.resolve();
      const answer = channel.answers.get(command);
      if (!answer) throw `Command ${command} not allowed by ACL`;
      return answer(call);
    },
    async listen(event, handler) {
      await Promise.resolve();
      if (channel.failListen.has(event)) throw `could not listen to ${event}`;
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const h = handler as (e: NativeEvent) => void;
      set.add(h);
      return () => {
        set!.delete(h);
      };
    },
    emit(event, payload) {
      for (const h of [...(listeners.get(event) ?? [])]) h({ event, payload });
    },
    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },
  };
  for (const [name, value] of Object.entries(answers)) {
    channel.answers.set(name, typeof value === 'function' ? (value as Answer) : () => value);
  }
  return channel;
}

/** Lets every pending microtask and timer-free promise chain settle. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise((r) => setTimeout(r, 0));
}
