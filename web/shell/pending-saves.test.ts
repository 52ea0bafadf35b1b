import { describe, expect, it } from 'vitest';
import { FLUSH_HOOK, installFlushHook, PendingSaves } from './pending-saves';

describe('owed saves', () => {
  it('makes every owed save on flush, a failing one not stopping the others, and forgets a removed one', async () => {
    const saves = new PendingSaves();
    const made: string[] = [];
    saves.add(async () => void made.push('rows'));
    saves.add(() => {
      throw new Error('broken');
    });
    saves.add(() => Promise.reject(new Error('refused')));
    const off = saves.add(() => void made.push('gone'));
    off();
    saves.add(() => new Promise<void>((done) => setTimeout(() => (made.push('strokes'), done()), 5)));
    expect(await saves.flush()).toBe(4);
    expect(made).toEqual(['rows', 'strokes']);
  });

  it('answers the program through a hook on the window', async () => {
    const saves = new PendingSaves();
    let made = 0;
    saves.add(() => void made++);
    const win = {} as Window;
    installFlushHook(win, saves);
    await (win as unknown as Record<string, () => Promise<number>>)[FLUSH_HOOK]();
    expect(made).toBe(1);
  });
});
