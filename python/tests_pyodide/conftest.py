# These tests need the engine inside Pyodide (Python 3.14 with its in-memory file system,
# one fresh interpreter per grading worker): run them with node python/run_pyodide_tests.mjs.
collect_ignore_glob = ["test_*.py"]
