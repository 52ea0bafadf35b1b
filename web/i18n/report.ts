// Prints, per key family, how many keys the catalogues hold against the counts
// of the finished catalogue, how many level words are written, and every gap
// of the Ukrainian and Russian catalogues against English (the catalogue test
// fails on any). Run: npm run catalogue-report.

import type { Catalogue } from './catalogue';
import { CATALOGUE_TABLE } from './catalogues';
import { FAMILIES } from './families';
import { catalogueGaps, familyOf } from './gaps';
import { levelKeys } from './level-keys';
import { LANGUAGES } from './languages';
import { LEVELS } from './levels';

function count(catalogue: Catalogue, family: string, plural = false): number {
  return Object.entries(catalogue).filter(([k, v]) => familyOf(k) === family && (!plural || typeof v !== 'string'))
    .length;
}

const { en, uk, ru } = CATALOGUE_TABLE.catalogues;
const rows = FAMILIES.map((f) => [
  f.family,
  `${count(en.base, f.family)}/${f.keys}`,
  `${count(en.base, f.family, true)}/${f.pluralEn}`,
  `${count(uk.base, f.family)}/${f.keys}`,
  `${count(ru.base, f.family)}/${f.keys}`,
  `${count(uk.informal, f.family)}/${f.informal}`,
  `${count(ru.informal, f.family)}/${f.informal}`,
]);
const known = new Set(FAMILIES.map((f) => f.family));
const strays = [...new Set(Object.keys(en.base).map(familyOf))].filter((f) => !known.has(f));
const head = ['family', 'en', 'en plural', 'uk', 'ru', 'uk informal', 'ru informal'];
const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
const line = (cells: string[]): string => cells.map((c, i) => c.padEnd(widths[i])).join('  ');
console.log(line(head));
for (const r of rows) console.log(line(r));
const total = (c: Catalogue): number => Object.keys(c).length;
console.log(`\ntotal keys: en ${total(en.base)}/1741, uk ${total(uk.base)}/1741, ru ${total(ru.base)}/1741`);
if (strays.length) console.log(`families outside the table: ${strays.join(', ')}`);
console.log('\nlevel words written / keys the level rewrites:');
for (const level of LEVELS) {
  const cells = LANGUAGES.map((lang) => {
    const own = CATALOGUE_TABLE.levelWords[level][lang] ?? {};
    return `${lang} ${Object.keys(own).length}/${levelKeys(level, lang).length}`;
  });
  console.log(`  ${level.padEnd(6)} ${cells.join('  ')}`);
}

console.log('\ngaps against English (missing key, placeholders, plural forms, informal, level words):');
for (const lang of LANGUAGES) {
  const gaps = catalogueGaps(CATALOGUE_TABLE, lang);
  const byKind = new Map<string, number>();
  for (const g of gaps) byKind.set(g.kind, (byKind.get(g.kind) ?? 0) + 1);
  const kinds = [...byKind].map(([k, n]) => `${k} ${n}`).join(', ');
  console.log(`  ${lang}: ${gaps.length === 0 ? 'none' : kinds}`);
  const shown = gaps.filter((g) => g.kind !== 'missing' || process.argv.includes('--missing'));
  for (const g of shown.slice(0, 200)) console.log(`    ${g.kind.padEnd(15)} ${g.key}: ${g.detail}`);
}
