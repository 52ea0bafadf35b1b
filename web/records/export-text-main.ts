// Prints the progress export of a profile database as the program writes it, the reader part
// taken from a copy of the page's local storage (a JSON object of its items):
// node tools/run-ts.mjs records/export-text-main.ts DATABASE STORAGE.json
// The end-to-end tests compare it with the backup file the running program wrote.
import { readFileSync } from 'node:fs';
import { openNodeSqlite } from './node-sqlite';
import { progressFileOf } from './progress-file';
import { LearnerStore } from './store';

/** Local storage over the items of a saved copy. */
class SavedStorage implements Storage {
  private readonly items: Map<string, string>;
  constructor(items: Record<string, string>) {
    this.items = new Map(Object.entries(items));
  }
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, String(value));
  }
}

const [database, storageFile] = process.argv.slice(3);
const driver = openNodeSqlite(database);
const store = await LearnerStore.open(driver);
const storage = new SavedStorage(JSON.parse(readFileSync(storageFile, 'utf8')) as Record<string, string>);
// The page's opener always answers "default" for the reader part, whatever the launch profile.
process.stdout.write((await progressFileOf(store, { storage }, 'default')).text);
await driver.close();
