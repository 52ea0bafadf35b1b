// Run before every test file. Tests wait for the page's effects by polling (`waitFor`, `findBy…`);
// on a machine loaded by parallel builds a render that takes 50 ms alone can take more than the
// default second, so a poll gives up after ten seconds instead. A poll that holds still returns at
// once, so passing tests are no slower; only a real failure waits the longer time. Files that run
// without a document do not load the testing library at all.
export {};

if (typeof document !== 'undefined') {
  const { configure } = await import('@testing-library/preact');
  configure({ asyncUtilTimeout: 10_000 });
}
