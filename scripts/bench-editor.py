#!/usr/bin/env python3
"""Measures the author's window in the real WebKitGTK window under Xvfb, driven by WebKitWebDriver,
on a generated book source folder of 50 chapters (one of 300 blocks, one of 8,000 lines):

- opening: the window's navigation start to the first chapter painted, part by part (the page's
  script starting the folder's read, `source_info` answered, every file read, the editor's code
  loaded, the chapters compiled in the workers, the book compiled in the page over them); beside
  the anchor measured in the same window right after, the same folder compiled whole and cold in
  the page (`compileBook`, on the page's address with "compile-anchor");
- keystroke to live page: a character typed into the 300-block chapter until the live page beside
  it shows it and the next frame is painted, beside the anchor in the same page, that chapter
  compiled alone and drawn whole (the edit layer's first page, which the page measures as
  `fennwold:live-page-first`); the editor waits 250 ms after the last keystroke before it renders,
  so that wait is given apart;
- typing latency: keypress in the 8,000-line chapter until the frame after the edit is painted, beside
  the anchor of the same typing in a 20-paragraph chapter of the same book in the same window; and,
  since a loaded machine stretches every wait, the processor time the window's processes spent per
  key (the page's thread, its workers and the engine's painting threads), which load does not.

Usage: dbus-run-session -- python3 scripts/bench-editor.py [--program build/app/fennwold] [--runs 3]
       [--keys 60] [--open-only] [--keep FOLDER]
Prints one line per measure (median and 95th percentile in milliseconds).
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "reader"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from reader_e2e import Env, close_window  # noqa: E402
from webdriver import KEY  # noqa: E402

SAMPLE = ROOT / "samples" / "first-steps"
LONG = "01-long-chapter"
HUGE = "02-eight-thousand-lines"
SHORT = "03-chapter-3"


def long_chapter(blocks):
    """A chapter of `blocks` blocks: headings, paragraphs with inline formulas, display formulas, lists."""
    out = ["# A long chapter", ""]
    for i in range(blocks - 1):
        kind = i % 6
        if kind == 0:
            out += [f"## Part {i // 6 + 1}", ""]
        elif kind in (1, 3):
            out += [
                f"Paragraph {i}: a walker covers $d_{{{i}}} = {i + 3}\\,\\mathrm{{m}}$ in "
                f"$t = {i % 9 + 2}\\,\\mathrm{{s}}$, so the average speed is the distance over the time.",
                "",
            ]
        elif kind == 2:
            out += [f"$$v_{{{i}}} = \\frac{{{i + 3}\\,\\mathrm{{m}}}}{{{i % 9 + 2}\\,\\mathrm{{s}}}}$$", ""]
        elif kind == 4:
            out += [f"- distance {i} m", f"- time {i % 9 + 2} s", ""]
        else:
            out += [f"A plain paragraph, number {i}, of a few words more than a line holds on a narrow page.", ""]
    return "\n".join(out)


def huge_chapter(lines):
    """A chapter of `lines` lines: short paragraphs of two lines each."""
    out = ["# Eight thousand lines", ""]
    n = 0
    while len(out) < lines:
        out += [f"Line {n}: a sentence about speed and time, long enough to wrap once.", ""]
        n += 1
    return "\n".join(out[:lines])


def book_folder(target, chapters):
    """The sample's book.yml, graph.yml and files with `chapters` generated chapters in place of its own."""
    shutil.copytree(SAMPLE, target)
    shutil.rmtree(target / "chapters")
    (target / "chapters").mkdir()
    (target / "chapters" / f"{LONG}.md").write_text(long_chapter(300))
    (target / "chapters" / f"{HUGE}.md").write_text(huge_chapter(8000))
    for n in range(3, chapters + 1):
        body = [f"# Chapter {n}", ""] + [
            f"Paragraph {k} of chapter {n}, with $v = d / t$ in it, and a few more words.\n" for k in range(20)
        ]
        (target / "chapters" / f"{n:02d}-chapter-{n}.md").write_text("\n".join(body))
    # The sample's concepts name sections of its own chapters: give them to the long chapter.
    text = (target / "chapters" / f"{LONG}.md").read_text()
    (target / "chapters" / f"{LONG}.md").write_text("(distance-and-time)=\n" + text + "\n(average-speed)=\n## Speed\n")


def cpu_seconds(env):
    """Processor time spent so far by the program's processes (those started with the run's data
    folder): user and system time of all their threads, in seconds."""
    total = 0
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            if str(env.data).encode() not in (proc / "environ").read_bytes():
                continue
            stat = (proc / "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2 :].split()
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


def stats(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    return f"median {statistics.median(values):.1f}, p95 {p95:.1f} (n={len(values)})"


# Installs, once, a recorder of keypress → painted in the source editor: the key's event time to
# the task after the next frame's rendering step once the editor's text holds the change.
TYPING_PROBE = """
if (!window.__typing) {
  window.__typing = [];
  const content = document.querySelector('.fenn-ed-edit .cm-content');
  content.addEventListener('keydown', (e) => {
    const t0 = e.timeStamp;
    requestAnimationFrame(() => setTimeout(() => window.__typing.push(performance.now() - t0), 0));
  }, true);
}
return true;
"""

# Installs a recorder of keystroke → live page painted: from the key's event time, the moment the
# draft render was asked (the keystroke plus the quiet wait) and the moment the live page showed
# the text, to the task after the next frame.
LIVE_PROBE = """
const marker = arguments[0];
window.__live = { t0: 0, done: null };
const content = document.querySelector('.fenn-ed-edit .cm-content');
if (!window.__liveKey) {
  window.__liveKey = true;
  content.addEventListener('keydown', (e) => { window.__live.t0 = e.timeStamp; }, true);
}
const page = document.querySelector('[data-live-page]');
const seen = new MutationObserver(() => {
  if (!page.textContent.includes(window.__live.marker)) return;
  seen.disconnect();
  const shown = performance.now();
  requestAnimationFrame(() => setTimeout(() => {
    window.__live.done = { total: performance.now() - window.__live.t0, shown: shown - window.__live.t0 };
  }, 0));
});
window.__live.marker = marker;
seen.observe(page, { childList: true, subtree: true, characterData: true });
return true;
"""


# Answers once three frames in a row came within 100 ms of each other: the page has nothing left to do.
QUIET = """
const done = arguments[arguments.length - 1];
let calm = 0, last = performance.now();
const tick = () => requestAnimationFrame(() => {
  const now = performance.now();
  calm = now - last < 100 ? calm + 1 : 0;
  last = now;
  if (calm >= 3) done(true); else tick();
});
tick();
"""


def open_edit_layer(d, chapter):
    """Follows the chapter's link in the outline, then the dock's "Edit text"."""
    row = f"[data-ed-chapter='{chapter}']"
    d.wait_for(f'return document.querySelector("{row} a")', seconds=120, what="the outline")
    d.run(f'document.querySelector("{row} a").click(); return true')
    d.wait_for(
        f"return document.querySelector(\"{row}\").classList.contains('fenn-ed-row--current')",
        seconds=120,
        what=f"{chapter} shown",
    )
    d.run("document.querySelector('.fenn-ed-dock .fenn-ed-primary').click(); return true")
    d.wait_for("return document.querySelector('.fenn-ed-edit .cm-content')", seconds=120, what="the source editor")
    d.wait_for(
        "return document.querySelector('[data-live-page] article.fenn-chapter')", seconds=180, what="the live page"
    )


def close_edit_layer(d):
    d.run("[...document.querySelectorAll('.fenn-ed-bar-end button')].pop().click(); return true")
    d.wait_for("return !document.querySelector('.fenn-ed-edit')", seconds=60, what="the layer closed")


def close_edit_layer_discarding(d):
    """Done, then "Discard changes and close"."""
    d.run("[...document.querySelectorAll('.fenn-ed-bar-end button')].pop().click(); return true")
    d.wait_for(
        "return [...document.querySelectorAll('button')].find(b => b.textContent === 'Discard changes and close')",
        what="the close question",
    )
    d.run(
        "[...document.querySelectorAll('button')].find(b => b.textContent === 'Discard changes and close')"
        ".click(); return true"
    )
    d.wait_for("return !document.querySelector('.fenn-ed-edit')", seconds=60, what="the layer closed")


def type_keys(d, env, chapter, keys):
    """Types `keys` characters at the end of the chapter's text, one at a time; answers keypress →
    painted of each, and the processor time per key from the first key until the page is quiet."""
    open_edit_layer(d, chapter)
    d.click(".fenn-ed-edit .cm-content")
    d.chord(KEY["Control"], KEY["End"])
    time.sleep(1)
    d.run("window.__typing = undefined; return true")
    d.run(TYPING_PROBE)
    typed = ("the quick brown fox jumps over the lazy dog " * (keys // 44 + 1))[:keys]
    # The chapter's first page drawn and the page quiet before the first key.
    d.cmd("POST", "/execute/async", {"script": QUIET, "args": []}, timeout=600)
    cpu = cpu_seconds(env)
    # A key at a time: the driver answers once the page took it, however long that is.
    for key in typed:
        d.cmd(
            "POST",
            "/actions",
            {
                "actions": [
                    {
                        "type": "key",
                        "id": "kb",
                        "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}],
                    }
                ]
            },
            timeout=300,
        )
    d.cmd("DELETE", "/actions")
    # The last key's draft is compiled and drawn too: what typing costs includes it.
    time.sleep(0.5 + 0.25)
    d.cmd("POST", "/execute/async", {"script": QUIET, "args": []}, timeout=300)
    cpu = (cpu_seconds(env) - cpu) * 1000 / keys
    return d.run("return window.__typing"), cpu


def one_window(env, folder, keys, out, open_only=False):
    d = env.start("--source", folder)
    try:
        handle = None
        deadline = time.time() + 120
        while handle is None and time.time() < deadline:
            for h in d.cmd("GET", "/window/handles"):
                d.cmd("POST", "/window", {"handle": h})
                if d.run("return document.title").endswith("\u2014 Editor"):
                    handle = h
                    break
            time.sleep(0.3)
        if handle is None:
            raise SystemExit("the editor window did not open")
        d.window_size(1400, 900)
        d.cmd("POST", "/timeouts", {"script": 600000})
        opened = d.wait_for(
            """const at = (name, end) => { const m = performance.getEntriesByName('fennwold:' + name)[0];
                                         return m && m.startTime + (end ? m.duration : 0); };
               const p = at('chapter-painted');
               const c = performance.getEntriesByName('fennwold:source-compiled')[0];
               return p && c && { painted: p, boot: at('source-info'), code: at('editor-code'),
                                  info: at('source-info', true), files: at('source-files', true),
                                  chapters: at('source-chapters', true), compiled: at('source-compiled', true),
                                  pageCompile: c.duration };""",
            seconds=180,
            what="the first chapter painted",
        )
        print(f"opened: {opened}", flush=True)
        for key in ("painted", "boot", "code", "info", "files", "chapters", "compiled", "pageCompile"):
            out["open_" + key].append(opened[key])
        # The anchor: the same page at an address that asks for the folder compiled cold in the page.
        url = d.run("return location.href").split("#")[0]
        d.cmd("POST", "/url", {"url": url + "&compile-anchor"}, timeout=300)
        anchor = d.wait_for(
            "const m = performance.getEntriesByName('fennwold:compile-anchor')[0]; return m && m.duration;",
            seconds=300,
            what="the anchor compile",
        )
        print(f"anchor: {anchor}", flush=True)
        out["compile"].append(anchor)
        if open_only:
            return

        # Keystroke → live page, in the 300-block chapter; the anchor is the layer's first page, the
        # chapter compiled alone and drawn whole, measured by the page itself.
        open_edit_layer(d, LONG)
        first = d.wait_for(
            "const m = performance.getEntriesByName('fennwold:live-page-first')[0]; return m && m.duration;",
            seconds=180,
            what="the first live page measured",
        )
        out["live_anchor"].append(first)
        d.click(".fenn-ed-edit .cm-content")
        d.chord(KEY["Control"], KEY["End"])
        d.keys(KEY["Enter"], KEY["Enter"])
        for i in range(max(3, keys // 12)):
            marker = f"zq{i}x"
            d.run(LIVE_PROBE, marker)
            d.keys(*marker)
            done = d.wait_for("return window.__live.done", seconds=120, what="the live page")
            print(f"live page: {done}", flush=True)
            out["live"].append(done["total"])
            out["live_shown"].append(done["shown"])
            d.keys(*[KEY["Enter"]])
        # Leave without saving.
        close_edit_layer_discarding(d)

        # Typing latency: the anchor in a short chapter of the same book, then the 8,000-line chapter.
        times, cpu = type_keys(d, env, SHORT, keys)
        out["typing_anchor"] += times
        out["typing_anchor_cpu"].append(cpu)
        close_edit_layer_discarding(d)
        times, cpu = type_keys(d, env, HUGE, keys)
        out["typing"] += times
        out["typing_cpu"].append(cpu)
        print(f"typing: {out['typing']}", flush=True)
    finally:
        close_window(d, env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", type=Path, default=ROOT / "build" / "app" / "fennwold")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keys", type=int, default=60)
    parser.add_argument("--open-only", action="store_true", help="measure the opening alone")
    parser.add_argument("--keep", type=Path, help="leave the generated book in this folder")
    args = parser.parse_args()
    work = Path(tempfile.mkdtemp(prefix="fenn-bench-editor-"))
    env = Env(args.program.resolve(), work, None)
    folder = args.keep.resolve() if args.keep else work / "book"
    if folder.exists():
        shutil.rmtree(folder)
    book_folder(folder, 50)
    out = {
        k: []
        for k in (
            "open_painted",
            "open_boot",
            "open_code",
            "open_info",
            "open_files",
            "open_chapters",
            "open_compiled",
            "open_pageCompile",
            "compile",
            "live",
            "live_shown",
            "live_anchor",
            "typing",
            "typing_anchor",
            "typing_cpu",
            "typing_anchor_cpu",
        )
    }
    try:
        for run in range(args.runs):
            one_window(env, folder, args.keys, out, args.open_only)
            print(
                f"run {run + 1}: opened {out['open_painted'][-1]:.0f} ms, anchor compile {out['compile'][-1]:.0f} ms",
                flush=True,
            )
    finally:
        env.close()
        shutil.rmtree(work, ignore_errors=True)
    compile_median = statistics.median(out["compile"])
    live_anchor = [total - 250 for total in out["live"]]
    print(f"open a 50-chapter book until its first chapter is painted: {stats(out['open_painted'])}")
    print(f"anchor: compileBook on the same folder, cold, in the page: {stats(out['compile'])}")
    print(f"ratio of the medians, opening / compileBook: {statistics.median(out['open_painted']) / compile_median:.2f}")
    print("the opening's parts, from the page's navigation (ms):")
    for key, what in (
        ("open_boot", "the page's script starts the source read"),
        ("open_info", "source_info answered"),
        ("open_files", "every file the preview needs read"),
        ("open_code", "the editor's code loaded"),
        ("open_chapters", "the chapters compiled in the workers"),
        ("open_compiled", "the book compiled in the page over them"),
        ("open_painted", "the first chapter painted"),
    ):
        values = [v for v in out[key] if v is not None]
        if values:
            print(f"  {what}: {stats(values)}")
    print(f"the page's own compile over the workers' chapters: {stats(out['open_pageCompile'])}")
    if args.open_only:
        return
    print(f"keystroke → live page painted (300 blocks): {stats(out['live'])}")
    print(f"the same less the 250 ms quiet wait before the render: {stats(live_anchor)}")
    print(f"keystroke → live page shows the text: {stats(out['live_shown'])}")
    print(f"anchor: the chapter compiled alone and drawn whole (the layer's first page): {stats(out['live_anchor'])}")
    print(
        "ratio of the medians, keystroke → page less the quiet wait / anchor: "
        f"{statistics.median(live_anchor) / statistics.median(out['live_anchor']):.2f}"
    )
    print(f"typing in an 8,000-line chapter, keypress → painted: {stats(out['typing'])}")
    print(f"anchor: typing in a 20-paragraph chapter of the same book: {stats(out['typing_anchor'])}")
    print(f"processor time per key, 8,000-line chapter: {stats(out['typing_cpu'])}")
    print(f"anchor: processor time per key, 20-paragraph chapter: {stats(out['typing_anchor_cpu'])}")
    print(
        "ratio of the medians, processor time per key: "
        f"{statistics.median(out['typing_cpu']) / statistics.median(out['typing_anchor_cpu']):.2f}"
    )


if __name__ == "__main__":
    main()
