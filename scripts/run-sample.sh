#!/usr/bin/env bash
# Installs what is missing, builds, and opens the bundled sample book.
# With no display it runs the book's self-test under Xvfb and prints the report line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/fennwold build/first-steps.fenn
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/app/fennwold --self-test build/first-steps.fenn
fi
