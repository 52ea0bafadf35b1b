import { describe, expect, it } from 'vitest';
import { isLocalAddress } from './local-address';

describe('isLocalAddress', () => {
  it.each([
    ['fennwold://localhost', true],
    ['fennwold://localhost/', true],
    ['fennwold://localhost/index.html?x#y', true],
    ['fennwold://localhost?q', true],
    ['fennwold://localhost#top', true],
    ['fennwold://ipc/launch_info', true],
    ['fennwold://ipc', true],
    ['data:text/plain,hi', true],
    ['blob:fennwold://localhost/1234', true],
    ['about:blank', true],
    ['fennwold://localhost.x/', false],
    ['fennwold://localhostx', false],
    ['fennwold://ipcx/launch_info', false],
    ['fennwold://ipc.evil/', false],
    ['https://self-test.fennwold.invalid/probe', false],
    ['http://localhost/', false],
    ['FENNWOLD://localhost/', false],
    [' data:text/plain,x', false],
    ['', false],
  ])('%s → %s', (address, local) => {
    expect(isLocalAddress(address)).toBe(local);
  });
});
