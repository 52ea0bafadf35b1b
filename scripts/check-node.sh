#!/usr/bin/env bash
# Stops with a clear message unless the node and npm on PATH can run the web build: its locked
# tools need Node.js 20.19 or later on the 20 line, or 22.12 or later (the range web/package.json
# declares). Debian 12's own nodejs package is 18.x, so it cannot serve.
set -euo pipefail

advice="  Install Node.js 20 or 22 from nodejs.org (or NodeSource's Debian packages), put node and
  npm first on PATH, and run this again."

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "Node.js 20.19 or later with npm is needed, and none is on PATH (Debian 12's nodejs is 18.x)." >&2
  echo "$advice" >&2
  exit 1
fi
version="$(node -p 'process.versions.node')"
IFS=. read -r major minor _ <<<"$version"
if [[ ! "$major" =~ ^[0-9]+$ || ! "$minor" =~ ^[0-9]+$ ]] ||
   ! { (( major == 20 && minor >= 19 )) || (( major == 22 && minor >= 12 )) || (( major >= 23 )); }; then
  echo "Node.js 20.19 or later (22.12 or later on the 22 line) is needed; $(command -v node) is $version." >&2
  echo "$advice" >&2
  exit 1
fi
