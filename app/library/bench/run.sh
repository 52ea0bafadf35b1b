#!/usr/bin/env bash
# Shelf benchmark: adds COUNT packages of BYTES each (default 1,000 of 1 MiB)
# through the add command, lists the shelf, and sets the add throughput beside
# sha256sum over the same bytes. Usage: app/library/bench/run.sh [COUNT] [BYTES]
set -euo pipefail
here="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${FENN_BUILD_DIR:-$here/build}"
count="${1:-1000}"
bytes="${2:-1048576}"

cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target library_bench -j2 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/fenn-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

result="$("$build/app/library/library_bench" "$work" "$count" "$bytes")"
start=$(date +%s.%N)
sha256sum "$work"/source/*.fenn >/dev/null
end=$(date +%s.%N)
python3 - "$result" "$start" "$end" "$count" "$bytes" <<'PY'
import json, sys
r = json.loads(sys.argv[1])
seconds = float(sys.argv[3]) - float(sys.argv[2])
mib = int(sys.argv[4]) * int(sys.argv[5]) / 2**20
r["sha256sumSeconds"] = round(seconds, 3)
r["sha256sumMiBPerSecond"] = round(mib / seconds, 1)
r["addVsSha256sum"] = round(r["addMiBPerSecond"] / r["sha256sumMiBPerSecond"], 3)
print(json.dumps(r))
PY
