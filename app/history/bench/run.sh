#!/usr/bin/env bash
# History benchmark: a repository of 20,000 files and 5,000 commits (made with git fast-import),
# then the log of one chapter and the list of changed files (100 edited, 50 new), each beside
# the git program doing the same (git log --format=%H -- PATH, git status --porcelain), medians
# of RUNS runs. Usage: app/history/bench/run.sh [RUNS]; FENN_BENCH_KEEP=1 keeps the repository
# (its folder is printed on standard error).
set -euo pipefail
here="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${FENN_BUILD_DIR:-$here/build}"
runs="${1:-5}"

cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target history_bench -j2 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/fenn-history-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
[ -n "${FENN_BENCH_KEEP:-}" ] && trap - EXIT && echo "$work" >&2
repo="$work/repo"
git init -q -b main "$repo"

# 20,000 files in the first commit, then 5,000 commits: each edits one of 50 chapters, and
# every tenth also edits the chapter whose log is asked for.
python3 - "$repo" <<'PY' | git -C "$repo" fast-import --quiet
import sys
out = sys.stdout.buffer
def blob(text):
    data = text.encode()
    return b"data %d\n" % len(data) + data + b"\n"
stamp = 1700000000
def commit(n, files):
    global stamp
    stamp += 60
    out.write(b"commit refs/heads/main\n")
    out.write(b"author Ada <ada@example.org> %d +0000\ncommitter Ada <ada@example.org> %d +0000\n" % (stamp, stamp))
    out.write(blob("change %d" % n))
    for path, text in files:
        out.write(b"M 100644 inline " + path.encode() + b"\n" + blob(text))
first = [("book.yml", "title: Bench\n"), ("chapters/watched.md", "# Watched\n")]
first += [("chapters/ch-%02d.md" % i, "# %d\n" % i) for i in range(50)]
first += [("figures/%03d/%05d.txt" % (i // 200, i), "figure %d\n" % i) for i in range(20000 - len(first))]
commit(0, first)
for n in range(1, 5000):
    files = [("chapters/ch-%02d.md" % (n % 50), "# change %d\n" % n)]
    if n % 10 == 0:
        files.append(("chapters/watched.md", "# watched %d\n" % n))
    commit(n, files)
PY
git -C "$repo" checkout -q -f main
for i in $(seq 0 99); do printf 'edited %d\n' "$i" >> "$repo/figures/$(printf '%03d' $((i % 99)))/$(printf '%05d' $((i % 99 * 200 + 60 + i / 99)))".txt; done
for i in $(seq 0 49); do printf 'new\n' > "$repo/figures/000/new-$i.txt"; done
# A settled index: files edited in the same second as the checkout would be hashed by both.
sleep 1
git -C "$repo" status --porcelain >/dev/null

ours="$("$build/app/history/history_bench" "$repo" chapters/watched.md "$runs")"
python3 - "$repo" "$runs" "$ours" <<'PY'
import json, statistics, subprocess, sys, time
repo, runs, ours = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3])
def median_ms(args):
    out = subprocess.run(args, cwd=repo, capture_output=True, check=True).stdout
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        out = subprocess.run(args, cwd=repo, capture_output=True, check=True).stdout
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), out
git_log_ms, log_out = median_ms(["git", "log", "--format=%H", "--", "chapters/watched.md"])
git_status_ms, status_out = median_ms(["git", "status", "--porcelain"])
result = {
    "commits": 5000,
    "files": 20000,
    "logMs": round(ours["logMs"], 1),
    "gitLogMs": round(git_log_ms, 1),
    "logVsGit": round(ours["logMs"] / git_log_ms, 2),
    "logEntries": ours["logEntries"],
    "gitLogEntries": len(log_out.split()),
    "changesMs": round(ours["changesMs"], 1),
    "gitStatusMs": round(git_status_ms, 1),
    "changesVsGit": round(ours["changesMs"] / git_status_ms, 2),
    "changedFiles": ours["changedFiles"],
    "gitChangedFiles": len(status_out.splitlines()),
}
print(json.dumps(result))
PY
