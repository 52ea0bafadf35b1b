// The files of the Python library a worker writes to /fenn/lib, by their path under python/.

/** The library's files, in the order they are written. */
export const PYTHON_LIBRARY_FILES = Object.freeze([
  '_fenn_runtime.py',
  'fenn/__init__.py',
  'fenn/_charts.py',
  'fenn/grade/__init__.py',
  'fenn/grade/helpers.py',
  'fenn/grade/run.py',
  'fenn/grade/seeded.py',
  'fenn/grade/shapes.py',
  'fenn/grade/submission.py',
  'fenn/grade/trace.py',
  'fenn/grade/verdict.py',
  'turtle.py',
]);
