#!/usr/bin/env bash
# Print benchmark: print-draws a generated edition of PAGES pages (default 300) into a PDF file
# through the print operation, beside `pdftocairo -pdf` of the same file, one run each.
# Needs a display (runs itself under xvfb-run when there is none).
# Usage: app/documents/bench/run.sh [PAGES]
set -euo pipefail
here="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${FENN_BUILD_DIR:-$here/build}"
pages="${1:-300}"
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a "$0" "$@"; fi

cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target print_bench -j2 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/fenn-print-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

result="$("$build/app/documents/print_bench" "$work" "$pages")"
start=$(date +%s.%N)
pdftocairo -pdf "$work/edition.pdf" "$work/pdftocairo.pdf"
end=$(date +%s.%N)
python3 - "$result" "$start" "$end" "$work" <<'PY'
import json, subprocess, sys
r = json.loads(sys.argv[1])
r["pdftocairoSeconds"] = round(float(sys.argv[3]) - float(sys.argv[2]), 3)
r["printVsPdftocairo"] = round(r["printSeconds"] / r["pdftocairoSeconds"], 3)
info = subprocess.run(["pdfinfo", sys.argv[4] + "/printed.pdf"], capture_output=True, text=True).stdout
r["printedPages"] = int(next(l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")))
print(json.dumps(r))
PY
