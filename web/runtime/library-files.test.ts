// The worker's embedded library is exactly the Python library in python/, file for file.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { expect, test } from 'vitest';
import library from 'virtual:fenn-python-library';
import { PYTHON_DIR } from './build/python-library';
import { PYTHON_LIBRARY_FILES } from './library-files';

function pythonFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return name === '__pycache__' ? [] : pythonFiles(path);
    return name.endsWith('.py') ? [relative(PYTHON_DIR, path).split(sep).join('/')] : [];
  });
}

test('the table names every library file in python/ and nothing else', () => {
  const onDisk = [
    'turtle.py',
    ...pythonFiles(join(PYTHON_DIR, '_fenn_runtime')),
    ...pythonFiles(join(PYTHON_DIR, 'fenn')),
  ].sort();
  expect([...PYTHON_LIBRARY_FILES].sort()).toEqual(onDisk);
  expect(PYTHON_LIBRARY_FILES).toHaveLength(26);
});

test('the module the worker embeds holds each file as it is in python/', () => {
  expect(Object.keys(library)).toEqual([...PYTHON_LIBRARY_FILES]);
  for (const path of PYTHON_LIBRARY_FILES)
    expect(library[path], path).toBe(readFileSync(join(PYTHON_DIR, path), 'utf8'));
});
