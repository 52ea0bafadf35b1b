#!/usr/bin/env bash
# Formats the repository's code in place: C++ with clang-format (.clang-format), TypeScript with
# the locked prettier (web/.prettierrc.json), Python with black (pyproject.toml).
# `--check` changes nothing and exits 1 when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then check=1; fi

status=0
mapfile -t cpp < <(git ls-files '*.cpp' '*.h' | grep -E '^(app|quicklook|tests)/')
if [ "${#cpp[@]}" -gt 0 ]; then
  if [ "$check" -eq 1 ]; then
    clang-format --dry-run -Werror "${cpp[@]}" || status=1
  else
    clang-format -i "${cpp[@]}"
  fi
fi

if [ "$check" -eq 1 ]; then
  (cd web && npx prettier --check .) || status=1
else
  (cd web && npx prettier --write --log-level warn .)
fi

mapfile -t py < <(git ls-files '*.py')
if [ "${#py[@]}" -gt 0 ]; then
  if [ "$check" -eq 1 ]; then
    black --quiet --check "${py[@]}" || status=1
  else
    black --quiet "${py[@]}"
  fi
fi
exit "$status"
