// The packing tool in tools/: what it refuses to pack, and that what it writes is
// read back by Info-ZIP's unzip, checked by minisign and opened by the reader.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import {
  collectFiles,
  layoutProblem,
  packFolder,
  pathProblem,
  readSecretKey,
  toolPath,
} from '../../../tools/pack-fenn.mjs';
import { REPO, SAMPLE, minisignKey, tempDir, utf8, writeTree, type MinisignKey } from './fixtures/build';
import { layoutReason, readBookPackage } from './open';
import { unsafePathReason } from './zip';

let tmp: ReturnType<typeof tempDir>;
let key: MinisignKey;
beforeAll(() => {
  tmp = tempDir();
  key = minisignKey(tmp.dir);
});
afterAll(() => tmp.remove());

function bookFolder(name: string, extra: Record<string, string> = {}): string {
  const dir = join(tmp.dir, name);
  writeTree(dir, collectFiles(SAMPLE));
  writeTree(dir, new Map(Object.entries(extra).map(([p, t]) => [p, utf8(t)])));
  return dir;
}

describe('pack-fenn', () => {
  test('the command line packs and signs a folder that unzip, minisign and the reader accept', async () => {
    const out = join(tmp.dir, 'out', 'first-steps.fenn');
    const run = spawnSync(
      'node',
      [toolPath, SAMPLE, out, '--sign', key.secretPath, '--trusted-comment', 'first steps 1.0.0'],
      {
        cwd: REPO,
        encoding: 'utf8',
      },
    );
    expect(run.status).toBe(0);
    execFileSync('unzip', ['-tq', out]);
    const x = join(tmp.dir, 'x');
    execFileSync('unzip', ['-q', out, '-d', x]);
    const verified = execFileSync(
      'minisign',
      ['-V', '-p', join(x, 'META/publickey'), '-m', join(x, 'META/checksums.json'), '-x', join(x, 'META/signature')],
      {
        encoding: 'utf8',
      },
    );
    expect(verified).toContain('Trusted comment: first steps 1.0.0');
    const r = await readBookPackage(new Uint8Array(readFileSync(out)), 'first-steps.fenn');
    expect(r.ok && r.opened.origin.kind === 'package' && r.opened.origin.verification).toMatchObject({
      status: 'signed',
      trustedComment: 'first steps 1.0.0',
    });
  });

  test('packing the same folder twice gives the same bytes', () => {
    expect(packFolder(SAMPLE)).toEqual(packFolder(SAMPLE));
  });

  test.each([
    [
      'META/checksums.json',
      'META/checksums.json cannot be packaged: META/ is written by the packager and cannot be supplied',
    ],
    ['notes.txt', 'notes.txt cannot be packaged: it is outside the package layout'],
    ['content/sub/a.json', 'content/sub/a.json cannot be packaged: content/ holds one JSON file per chapter'],
    ['assets/a:b.png', 'assets/a:b.png cannot be packaged: the path contains a colon'],
  ])('refuses a folder holding %s', (path, message) => {
    const dir = bookFolder(`bad-${path.replace(/[/:.]/g, '_')}`, { [path]: 'x' });
    expect(() => collectFiles(dir)).toThrow(message);
  });

  test('skips hidden files and refuses links', () => {
    const dir = bookFolder('links', { '.DS_Store': 'x', 'assets/.hidden': 'y' });
    expect([...collectFiles(dir).keys()]).not.toContain('.DS_Store');
    symlinkSync('/etc/hostname', join(dir, 'assets/link.txt'));
    expect(() => collectFiles(dir)).toThrow(
      'assets/link.txt is a symbolic link; a package holds only files inside the book folder',
    );
  });

  test('refuses password-protected and malformed secret keys', () => {
    const protectedKey = readFileSync(key.secretPath, 'utf8').split('\n');
    const raw = Buffer.from(protectedKey[1], 'base64');
    raw.write('Sc', 2, 'latin1');
    protectedKey[1] = raw.toString('base64');
    expect(() => readSecretKey(protectedKey.join('\n'))).toThrow('protected by a password');
    expect(() => readSecretKey('untrusted comment: x\nRWQ=\n')).toThrow('not a minisign Ed25519 secret key');
    const run = spawnSync('node', [toolPath, SAMPLE, join(tmp.dir, 'never.fenn'), '--sign', key.publicPath], {
      encoding: 'utf8',
    });
    expect(run.status).toBe(1);
    expect(run.stderr).toContain('pack-fenn: this is not a minisign Ed25519 secret key');
  });

  test('wrong usage is reported', () => {
    const run = spawnSync('node', [toolPath, SAMPLE], { encoding: 'utf8' });
    expect(run.status).toBe(1);
    expect(run.stderr).toContain('usage: node tools/pack-fenn.mjs');
  });

  test('the tool and the reader agree on the path and layout rules', () => {
    const paths = [
      'manifest.json',
      'content/a.json',
      'content/.json',
      'print/x',
      'review/x',
      'META/x',
      'x',
      'scenes/a/b',
    ];
    for (const p of paths) expect(layoutProblem(p)).toBe(layoutReason(p));
    for (const p of [
      '',
      '/a',
      'a\\b',
      'a:b',
      'a\u0001',
      'cafe\u0301',
      'a//b',
      './a',
      'a/..',
      'x'.repeat(1025),
      'ok/path',
    ]) {
      expect(pathProblem(p)).toBe(unsafePathReason(p));
    }
  });
});
