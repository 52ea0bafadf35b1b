#!/usr/bin/env bash
# Runs the ZIP reader fuzzer for a few seconds from a small seed corpus that
# Info-ZIP makes on the spot. Usage: run-fuzz.sh FUZZER SECONDS
# By hand, for longer: run-fuzz.sh build/quicklook/fennwold-zip-fuzz 600
set -euo pipefail
fuzzer="$1"
seconds="${2:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/assets" "$work/corpus"
printf '{"id":"seed","title":"Seed","authors":["A"],"cover":"assets/c.svg"}' >"$work/src/manifest.json"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="2" height="3"/>' >"$work/src/assets/c.svg"
printf 'plain text plain text plain text' >"$work/src/notes.txt"
(cd "$work/src" && zip -q -X -r "$work/corpus/deflated.zip" . \
  && zip -q -X -0 -r "$work/corpus/stored.zip" manifest.json assets \
  && zip -q -X -fz- - notes.txt | cat >"$work/corpus/streamed.zip")
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  "$work/corpus" 2>&1 | tail -n 15
status="${PIPESTATUS[0]}"
exit "$status"
