#!/usr/bin/env python3
"""Saving pictures as a learner does in the real window under Xvfb: the sample's distance-time
explore, once its prediction is committed, saved as SVG and as PNG through the program's save
dialog, the SVG drawn again by a second renderer (librsvg's rsvg-convert) and compared with the
PNG the page made; and the turtle's running track saved as a picture and as a project page.

Usage: figure_save_e2e.py CASE --program PATH [--screenshots DIR]
Run it inside a session bus of its own (dbus-run-session), as CTest does.
"""
import argparse
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from explore_e2e import COMMITTED, GRAPH, open_chapter, open_glance_chapter  # noqa: E402
from reader_e2e import CODE_CHAPTER, Env, answer_file_dialog, close_window  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from cases import Cases, check  # noqa: E402

CASES = Cases()
case = CASES.case

PANEL = f"{GRAPH} .fenn-export"
STATUS = f"document.querySelector('{PANEL} .fenn-export-status')?.textContent"


def png_pixels(data):
    """(width, height, rows of RGBA bytes) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    at, idat, width = 8, b"", 0
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0, f"a PNG of depth {depth}, colour type {colour}")
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if bpp == 4 else b"".join(line[i : i + 3] + b"\xff" for i in range(0, stride, 3)))
        prev = line
    return width, height, rows


def darkness(rows, width, height, block=8):
    """The ink of each block×block square: its mean distance from the ground, the colour of the
    top left pixel (a figure is saved over the colour it sits on), with transparency over white."""

    def over_white(px):
        r, g, b, a = px
        return [255 - (255 - c) * a / 255 for c in (r, g, b)]

    ground = over_white(rows[0][0:4])
    out = []
    for by in range(0, height - block + 1, block):
        for bx in range(0, width - block + 1, block):
            total = 0
            for y in range(by, by + block):
                row = rows[y]
                for x in range(bx, bx + block):
                    total += sum(abs(c - g) for c, g in zip(over_white(row[4 * x : 4 * x + 4]), ground))
            out.append(total / (block * block * 765))
    return out


def compare_with_librsvg(svg_path, png_path, work):
    """The share of 8×8 blocks that differ between the page's PNG and librsvg's drawing of the
    SVG at the same size, and the share of inked blocks in each."""
    width, height, page = png_pixels(png_path.read_bytes())
    other_path = work / "librsvg.png"
    subprocess.run(
        ["rsvg-convert", "-w", str(width), "-h", str(height), "-b", "white", "-o", str(other_path), str(svg_path)],
        check=True,
        timeout=60,
    )
    w2, h2, other = png_pixels(other_path.read_bytes())
    check((w2, h2) == (width, height), f"librsvg drew {w2}x{h2}, the page {width}x{height}")
    a, b = darkness(page, width, height), darkness(other, width, height)
    apart = sum(1 for x, y in zip(a, b) if abs(x - y) > 0.08) / len(a)
    inked = lambda d: sum(1 for x in d if x > 0.02) / len(d)  # noqa: E731
    return apart, inked(a), inked(b), (width, height)


def save_through_dialog(d, env, kind, path, title):
    d.click(f"{PANEL} [data-export-action={kind}]")
    answer_file_dialog(env, title, path, opening=False)
    name = path.stem.split("-saved")[0]
    said = d.wait_for(
        f"const t = {STATUS}; return t && t.startsWith('Saved the picture as') && t.includes('.{kind}') && t",
        what=f"the {kind} saved",
    )
    check(said.strip() == f"Saved the picture as {name}.{kind}.", f"the status reads {said!r}")
    check(path.exists() and path.stat().st_size > 0, f"nothing was written to {path}")


@case
def figure_save_walk(env):
    """The explore's figure saved as SVG and PNG through the save dialog, both drawing alike."""
    work = env.work
    d = env.start()
    try:
        d.window_size(1280, 900)
        open_glance_chapter(d)
        check(d.run(f"return document.querySelector('{PANEL}')") is None, "the export shows before the prediction")
        d.click(f"{GRAPH}-predict .fenn-predict-choice input")
        d.wait_for(
            f"return document.querySelector('{GRAPH}-predict .fenn-predict-choice input').checked", what="choice"
        )
        d.click(f"{GRAPH}-predict .fenn-predict-commit")
        d.wait_for(COMMITTED + " === 'true'", what="the committed prediction")
        d.wait_for(f"return document.querySelector('{PANEL}')", what="the export panel after the commit")
        # The learner works in the dark scheme: the saved picture is light all the same.
        d.run("document.documentElement.setAttribute('data-theme', 'dark')")
        d.click(f"{PANEL} > summary")
        field = f"{GRAPH}-export-title"
        d.wait_for(f"return document.querySelector('{PANEL}').open", what="the panel open")
        # The title starts as the figure's own label ("Figure 3"), which names the files.
        title = d.run(f"return document.querySelector('#{field[1:]}').value")
        label = d.run(f"return document.querySelector('{GRAPH} .fenn-block-label')?.textContent")
        check(
            title.startswith("Figure ") and title in label, f"the title starts as {title!r} beside the label {label!r}"
        )
        d.click(f"#{field[1:]}")
        d.run(
            f"const f = document.querySelector('#{field[1:]}'); f.select();"
            "document.execCommand('insertText', false, 'Runner at 4 m/s')"
        )
        check(d.run(f"return document.querySelector('#{field[1:]}').value") == "Runner at 4 m/s", "the title typed")
        d.run(f"document.querySelector('{PANEL}').scrollIntoView({{block: 'end'}})")
        env.shot(d, "figure-export-open-wide-dark")

        svg_path = work / "runner-at-4-m-s-saved.svg"
        png_path = work / "runner-at-4-m-s-saved.png"
        save_through_dialog(d, env, "svg", svg_path, "Save the picture")
        check(d.run("return document.documentElement.getAttribute('data-theme')") == "dark", "the scheme came back")
        save_through_dialog(d, env, "png", png_path, "Save the picture")
        env.shot(d, "figure-export-saved-wide-dark")
        d.run("document.documentElement.setAttribute('data-theme', 'light')")
        env.shot(d, "figure-export-saved-wide-light")
        d.window_size(420, 900)
        d.wait_for("return innerWidth <= 420", what="the narrow window")
        d.run(f"document.querySelector('{PANEL}').scrollIntoView({{block: 'center'}})")
        env.shot(d, "figure-export-saved-narrow-light")
        d.run("document.documentElement.setAttribute('data-theme', 'dark')")
        env.shot(d, "figure-export-saved-narrow-dark")
    finally:
        close_window(d, env)

    if env.shots:
        shutil.copy(svg_path, env.shots / "figure-saved.svg")
        shutil.copy(png_path, env.shots / "figure-saved.png")
    svg = svg_path.read_text(encoding="utf-8")
    check(svg.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<svg'), f"the SVG starts {svg[:80]!r}")
    check("<title>Runner at 4 m/s</title>" in svg, "the title is not in the SVG")
    for gone in (" class=", " data-", " aria-", " tabindex=", " role=", "<script", "<foreignObject"):
        check(gone not in svg, f"the saved SVG holds {gone!r}")
    # The typeset axis names are written into the file as text.
    check(">distance (m)</text>" in svg and ">t</text>" in svg, "the axis labels are not in the SVG")
    check(png_path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", "the PNG file is not a PNG")
    apart, ink_page, ink_other, size = compare_with_librsvg(svg_path, png_path, work)
    print(
        f"saved figure {size[0]}x{size[1]}: inked {100 * ink_page:.1f}% (page) and {100 * ink_other:.1f}% (librsvg), blocks apart {100 * apart:.1f}%"
    )
    check(ink_page > 0.02, "the PNG is blank")
    check(ink_other > 0.02, "librsvg draws nothing of the SVG")
    check(apart < 0.05, f"{100 * apart:.1f}% of the blocks differ between the PNG and librsvg's drawing")


TURTLE = "[data-walk=turtle]"
DRAWING = f"{TURTLE} .fenn-export"


@case
def drawing_save_walk(env):
    """The code chapter's turtle cell run, then its drawing saved as SVG and its project page
    through the save dialog: the page shows the title, the drawing and the code as text."""
    work = env.work
    d = env.start()
    try:
        d.window_size(1280, 900)
        open_chapter(d, CODE_CHAPTER)
        found = d.wait_for(
            "const c = [...document.querySelectorAll('[data-block=\"cell\"] .fenn-cell')]"
            ".find((c) => c.textContent.includes('import turtle'));"
            "if (c) c.setAttribute('data-walk', 'turtle'); return !!c",
            what="the turtle cell",
        )
        check(found, "no turtle cell")
        d.run(f"document.querySelector('{TURTLE}').scrollIntoView({{block: 'center'}})")
        d.click(f"{TURTLE} [data-action=run]")
        d.wait_for(
            f"return +document.querySelector('{TURTLE}').getAttribute('data-runs') >= 1", seconds=180, what="the run"
        )
        status = d.run(f"return document.querySelector('{TURTLE}').getAttribute('data-run-status')")
        check(status == "ok", f"the turtle cell ended {status!r}")
        d.wait_for(f"return document.querySelector('{DRAWING}')", what="the drawing's export panel")
        d.wait_for(f"return document.querySelector('{TURTLE} [data-state=done]')", what="the drawing finished")
        d.click(f"{DRAWING} > summary")
        actions = d.run(
            f"return [...document.querySelectorAll('{DRAWING} [data-export-action]')].map((b) => b.textContent)"
        )
        check(
            actions == ["Save picture (SVG)", "Save picture (PNG)", "Save project page"], f"the panel offers {actions}"
        )
        d.run(f"document.querySelector('{DRAWING}').scrollIntoView({{block: 'center'}})")
        env.shot(d, "drawing-export-wide-light")
        d.run("document.documentElement.setAttribute('data-theme', 'dark')")
        env.shot(d, "drawing-export-wide-dark")
        d.run("document.documentElement.removeAttribute('data-theme')")

        page_path = work / "my-drawing-saved.html"
        d.click(f"{DRAWING} [data-export-action=page]")
        answer_file_dialog(env, "Save the page", page_path, opening=False)
        said = d.wait_for(
            f"return document.querySelector('{DRAWING} .fenn-export-status')?.textContent.trim() || null",
            what="the page saved",
        )
        check(said == "Saved the project page as my-drawing.html. Open it to print it.", f"the status reads {said!r}")
        svg_path = work / "my-drawing-saved.svg"
        d.click(f"{DRAWING} [data-export-action=svg]")
        answer_file_dialog(env, "Save the picture", svg_path, opening=False)
        d.wait_for(
            f"return document.querySelector('{DRAWING} .fenn-export-status')?.textContent.trim()"
            " === 'Saved the picture as my-drawing.svg.'",
            what="the picture saved",
        )
    finally:
        close_window(d, env)

    page = page_path.read_text(encoding="utf-8")
    for part in ("<title>My drawing</title>", "<h1>My drawing</h1>", "The code (Python)", "<pre><code>import turtle"):
        check(part in page, f"the project page lacks {part!r}")
    check("t.circle(40, 180)  # round a bend</code></pre>" in page, "the code is not on the page as written")
    check("<script" not in page, "the project page holds a script")
    check("<svg" in page and "Drawing: My drawing" in page, "the drawing is not on the page")
    if env.shots:
        shutil.copy(page_path, env.shots / "drawing-project-page.html")
    svg = svg_path.read_text(encoding="utf-8")
    check(svg.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<svg'), f"the SVG starts {svg[:80]!r}")
    drawn = work / "drawing.png"
    subprocess.run(["rsvg-convert", "-b", "white", "-o", str(drawn), str(svg_path)], check=True, timeout=60)
    width, height, rows = png_pixels(drawn.read_bytes())
    ink = darkness(rows, width, height)
    inked = sum(1 for x in ink if x > 0.02) / max(1, len(ink))
    print(f"saved drawing {width}x{height}: inked {100 * inked:.1f}% in librsvg")
    check(240 <= max(width, height) <= 480 * 4 / 3 + 1, f"the drawing is {width}x{height}")
    check(inked > 0.02, "librsvg draws nothing of the saved drawing")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--screenshots", type=Path)
    args = parser.parse_args()
    for tool in ("WebKitWebDriver", "xdotool", "rsvg-convert"):
        if not shutil.which(tool):
            print(f"FAILED {args.case}: {tool} is missing (scripts/install-deps.sh installs it)", file=sys.stderr)
            return 1
    work = Path(tempfile.mkdtemp(prefix="fenn-figure-save-e2e-"))
    env = Env(args.program.resolve(), work, args.screenshots.resolve() if args.screenshots else None)
    return CASES.run(args.case, env, work)


if __name__ == "__main__":
    sys.exit(main())
