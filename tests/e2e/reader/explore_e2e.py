#!/usr/bin/env python3
"""The sample book's explores as a new learner meets them in the real window under Xvfb: the
distance-time plot waits for its prediction, then follows the keyboard on its marker and the mouse
on its speed slider, says the new readouts, and keeps the prediction over a restart.

Usage: explore_e2e.py CASE --program PATH [--screenshots DIR]
Run it inside a session bus of its own (dbus-run-session), as CTest does.
"""
import argparse
from contextlib import contextmanager
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from reader_e2e import CHAPTER, CODE_CHAPTER, SHELF_READY, Env, close_window  # noqa: E402
from webdriver import KEY, WebDriverError  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from cases import Cases, check  # noqa: E402

CASES = Cases()
case = CASES.case

GRAPH = "#explore-distance-graph"
GLANCE = "Speed at a glance"
CURVES = f"return document.querySelectorAll('{GRAPH} .fenn-plot-curve:not([visibility=hidden])').length"
READOUTS = f"return [...document.querySelectorAll('{GRAPH} .fenn-readout dd')].map((d) => d.textContent.trim())"
# What the explore itself says: its own live region, not the export panel's status line beside it.
SAID = f"return (document.querySelector('{GRAPH} .fenn-visually-hidden[aria-live=polite]')?.textContent ?? '')"
COMMITTED = f"return document.querySelector('{GRAPH}-predict')?.getAttribute('data-committed')"


def open_chapter(d, title):
    """The book from the shelf, scrolling rather than pages, then the chapter from the contents."""
    d.wait_for(SHELF_READY, what="the shelf")
    d.click("[data-action=continue]")
    d.wait_for(CHAPTER, what="the first chapter")
    d.click(".reading-setting--bar input[value=scroll]")
    d.wait_for("return !document.querySelector('nav.fenn-pager')", what="the scrolling chapter")
    link = d.wait_for(
        f"return [...document.querySelectorAll('#toc a')].findIndex((a) => a.textContent.includes({title!r})) + 1",
        what="the chapter's link in the contents",
    )
    d.run(f"[...document.querySelectorAll('#toc a')][{link - 1}].setAttribute('data-walk', 'chapter')")
    d.click("#toc a[data-walk=chapter]")
    d.wait_for(CHAPTER + f" && h.textContent === {title!r}", what="the chapter")


def open_glance_chapter(d):
    open_chapter(d, GLANCE)
    d.wait_for(f"return document.querySelector('{GRAPH} .fenn-plot svg')", what="the plot")


@contextmanager
def glance_window(env):
    """The program started afresh on the glance chapter, its window closed when the block ends."""
    d = env.start()
    try:
        d.window_size(1280, 900)
        open_glance_chapter(d)
        yield d
    finally:
        close_window(d, env)


def shots(env, d, name, css=GRAPH):
    """The block in both schemes, wide and narrow, then back to the wide light window."""
    for scheme in ("light", "dark"):
        d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
        for width, size in ((1280, "wide"), (420, "narrow")):
            d.window_size(width, 900)
            d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
            d.run(f"document.querySelector('{css}').scrollIntoView({{block: 'start'}})")
            env.shot(d, f"{name}-{size}-{scheme}")
    d.run("document.documentElement.removeAttribute('data-theme')")
    d.window_size(1280, 900)


@case
def explore_plot_walk(env):
    """Commit the prediction, move the marker by keys and the slider by mouse, hear the readouts,
    and find the prediction kept after the program starts again."""
    with glance_window(env) as d:
        check(d.run(CURVES) == 0, "the curve shows before the prediction is committed")
        hidden = d.run(f"return document.querySelector('{GRAPH} .fenn-explore-hidden')?.textContent")
        check(hidden == "The curves appear once you commit your prediction.", f"the hidden note reads {hidden!r}")
        check(
            d.run(f"return document.querySelector('{GRAPH} .fenn-explore-controls').disabled") is True,
            "the controls are not locked",
        )
        check(d.run(READOUTS) == ["20", "4"], f"the readouts at the start are {d.run(READOUTS)}")
        shots(env, d, "explore-plot-locked")

        d.click(f"{GRAPH}-predict .fenn-predict-choice input")
        d.wait_for(
            f"return document.querySelector('{GRAPH}-predict .fenn-predict-choice input').checked", what="the choice"
        )
        d.click(f"{GRAPH}-predict .fenn-predict-commit")
        check(d.wait_for(COMMITTED + " === 'true'", what="the committed prediction"), "not committed")
        d.wait_for(CURVES + " > 0", what="the curve after the commit")
        compare = d.run(
            f"return document.querySelector('{GRAPH}-predict .fenn-predict-compare')?.getAttribute('data-correct')"
        )
        check(compare == "true", f"the straight line was judged {compare!r}")

        # The focus goes on into the figure: the marker on the time axis, moved by keys.
        focused = d.wait_for(
            f"const a = document.activeElement; return a && a.closest('{GRAPH} .fenn-plot') ? 'plot' : null",
            what="the focus on the plot's marker",
        )
        check(focused == "plot", f"the focus is on {focused!r}")
        d.keys(KEY["Right"])
        d.wait_for(READOUTS + ".join() === '22,4'", what="the readouts after the marker moved")
        said = d.wait_for(SAID + ".includes('22')", what="the readouts said")
        check(said, "the new distance was not said")
        check("distance (m): 22" in d.run(SAID), f"the live region says {d.run(SAID)!r}")

        # A mouse press and a drag along the speed slider's track to its far end.
        slider = "#explore-distance-graph-param-v-slider"
        element = d.find(slider)
        d.run("arguments[0].scrollIntoView({block: 'center'})", element)
        width = d.run("return arguments[0].getBoundingClientRect().width", element)
        origin = element
        d.cmd(
            "POST",
            "/actions",
            {
                "actions": [
                    {
                        "type": "pointer",
                        "id": "mouse",
                        "parameters": {"pointerType": "mouse"},
                        "actions": [
                            {"type": "pointerMove", "origin": origin, "x": 0, "y": 0},
                            {"type": "pointerDown", "button": 0},
                            {"type": "pointerMove", "origin": origin, "x": int(width / 4), "y": 0, "duration": 200},
                            {
                                "type": "pointerMove",
                                "origin": origin,
                                "x": int(width / 2) + 20,
                                "y": 0,
                                "duration": 200,
                            },
                            {"type": "pointerUp", "button": 0},
                        ],
                    }
                ]
            },
        )
        d.cmd("DELETE", "/actions")
        speed = d.wait_for(
            f"return document.querySelector('{slider}').value === '8' && '8'", what="the speed at its end"
        )
        check(speed == "8", f"the drag set the speed to {speed!r}")
        d.wait_for(READOUTS + ".join() === '44,8'", what="the readouts after the slider moved")
        shots(env, d, "explore-plot-committed")

    # The prediction outlives the program.
    with glance_window(env) as d:
        check(d.wait_for(COMMITTED + " === 'true'", what="the kept prediction"), "the prediction was not kept")
        d.wait_for(CURVES + " > 0", what="the curve shown at once")
        check(
            d.run(f"return document.querySelector('{GRAPH} .fenn-explore-controls').disabled") is False,
            "the controls are locked again",
        )


TORTOISE = "#explore-tortoise-walk"
TORTOISE_COMMITTED = f"return document.querySelector('{TORTOISE}-predict')?.getAttribute('data-committed')"
TORTOISE_MARKER = f"{TORTOISE} .fenn-explore-lines [data-drag=position]"
TORTOISE_FIELD = f"{TORTOISE}-marker-x"


def marker_at(d):
    return d.run(f"return document.querySelector('{TORTOISE_MARKER}')?.getAttribute('aria-valuenow')")


@case
def explore_line_walk(env):
    """Place the tortoise's marker on the number line by typing and by keys, commit it, find the
    true place drawn beside it, and both kept after the program starts again."""
    with glance_window(env) as d:
        d.run(f"document.querySelector('{TORTOISE}').scrollIntoView({{block: 'start'}})")
        d.wait_for(f"return document.querySelector('{TORTOISE_MARKER}')", what="the marker on the line")
        fields = d.run(f"return document.querySelectorAll('{TORTOISE}-predict .fenn-predict-coords input').length")
        check(fields == 1, f"the prediction has {fields} fields, not one")
        check(
            d.run(f"return document.querySelector('{TORTOISE} .fenn-explore-controls').disabled") is True,
            "the time slider is not locked before the prediction",
        )

        # Typed as a fraction, the marker follows; then four quarters back and three on by keys.
        # The chapter lays out its later blocks as they come into view; the field must stand still first.
        d.centre(TORTOISE_FIELD)
        d.click(TORTOISE_FIELD)
        d.keys(*"3/2")
        d.wait_for(
            f"return document.querySelector('{TORTOISE_MARKER}').getAttribute('aria-valuenow') === '1.5'",
            what="the marker at the typed place",
        )
        # Back from the field to the marker on the figure, as a keyboard learner goes.
        d.chord(KEY["Shift"], KEY["Tab"])
        d.wait_for(
            f"return document.activeElement?.closest('{TORTOISE}') && document.activeElement.getAttribute('data-drag')",
            what="the focus on the marker",
        )
        for _ in range(4):
            d.keys(KEY["Left"])
        for _ in range(3):
            d.keys(KEY["Right"])
        shown = d.wait_for(
            f"const f = document.querySelector('{TORTOISE_FIELD}'); return f.value === '5/4' && f.value",
            what="the field following the marker",
        )
        check(shown == "5/4", f"the field reads {shown!r}")
        check(
            d.run(f"return document.querySelector('{TORTOISE} .fenn-lines-expected')") is None,
            "the true place shows before the commit",
        )
        shots(env, d, "explore-line-open", TORTOISE)

        d.click(f"{TORTOISE}-predict .fenn-predict-commit")
        check(d.wait_for(TORTOISE_COMMITTED + " === 'true'", what="the committed prediction"), "not committed")
        label = d.wait_for(
            f"return document.querySelector('{TORTOISE} .fenn-lines-expected')?.textContent",
            what="the true place on the line",
        )
        check(label == "7/4", f"the true place is labelled {label!r}")
        check(marker_at(d) == "1.25", f"the marker moved to {marker_at(d)!r} on commit")
        compare = d.run(f"return document.querySelector('{TORTOISE}-predict .fenn-predict-compare')?.textContent")
        check("5/4" in compare and "7/4" in compare, f"the comparison reads {compare!r}")
        check(
            d.run(f"return document.querySelector('{TORTOISE} .fenn-explore-controls').disabled") is False,
            "the time slider stays locked after the commit",
        )
        shots(env, d, "explore-line-committed", TORTOISE)

    with glance_window(env) as d:
        check(d.wait_for(TORTOISE_COMMITTED + " === 'true'", what="the kept prediction"), "the prediction was not kept")
        label = d.wait_for(
            f"return document.querySelector('{TORTOISE} .fenn-lines-expected')?.textContent",
            what="the true place after a restart",
        )
        check(label == "7/4", f"the true place is labelled {label!r} after a restart")
        check(marker_at(d) == "1.25", f"the marker stands at {marker_at(d)!r} after a restart")


DICE = "#explore-dice-race"
DICE_COUNT = f"return document.querySelector('{DICE} .fenn-explore-draw')?.textContent"
# The race as the learner sees it: the table's squares after each roll, then the readouts.
DICE_RACE = (
    f"return [...document.querySelectorAll('{DICE} .fenn-steps-table tbody tr, {DICE} .fenn-readout dd')]"
    ".map((e) => e.textContent.trim()).join(' | ')"
)
DICE_SAID = f"return (document.querySelector('{DICE} .fenn-visually-hidden[aria-live=polite]')?.textContent ?? '')"
DICE_AGAIN = f"{DICE} .fenn-explore-draws button:first-child"
DICE_BACK = f"{DICE} .fenn-explore-draws .fenn-btn--quiet"


def dice_window(env):
    """The program started afresh on the dice race, once its table shows."""
    d = env.start()
    d.window_size(1280, 900)
    open_chapter(d, "Average speed")
    d.wait_for(f"return document.querySelectorAll('{DICE} .fenn-steps-table tbody tr').length === 6", what="the race")
    d.run(f"document.querySelector('{DICE}').scrollIntoView({{block: 'start'}})")
    return d


def click_placed(d, css):
    """A real click on the element's point, tried again when the page moved it between the look and
    the click: blocks below the fold take their real height as they scroll into view."""
    for attempt in range(20):
        try:
            d.click_at(css)
            return
        except WebDriverError as e:
            if attempt == 19 or not ("out of bounds" in str(e) or "not interactable" in str(e)):
                raise
            time.sleep(0.5)


def race_at(d, count):
    """The race shown once the count reads `count` ("Draw 2")."""
    d.wait_for(DICE_COUNT + f" === {count!r}", what=count)
    return d.run(DICE_RACE)


@case
def explore_draws_walk(env):
    """Roll the dice race again by mouse and by keyboard, find the third race and its count after a
    restart, then go back to the first race, which is the one kept from then on."""
    d = dice_window(env)
    try:
        check(d.run(DICE_COUNT) == "Draw 1", f"the count at the start reads {d.run(DICE_COUNT)!r}")
        first = d.run(DICE_RACE)
        check(d.run(f"return document.querySelector('{DICE_BACK}')") is None, "a way back on draw 1")

        click_placed(d, DICE_AGAIN)
        second = race_at(d, "Draw 2")
        d.run(f"document.querySelector('{DICE_AGAIN}').focus()")
        d.keys(KEY["Enter"])
        third = race_at(d, "Draw 3")
        check(len({first, second, third}) == 3, f"the races repeat: {first!r}, {second!r}, {third!r}")
        d.wait_for(DICE_SAID + ".includes('Draw 3')", what="the new race said")
        said = d.run(DICE_SAID)
        check("Draw 3, new random draws" in said, f"the live region says {said!r}")
        shots(env, d, "explore-draws", DICE)
    finally:
        close_window(d, env)

    d = dice_window(env)
    try:
        kept = d.wait_for(DICE_COUNT + " === 'Draw 3'", what="the kept draw", quiet=True)
        check(kept, f"the count after a restart reads {d.run(DICE_COUNT)!r}")
        check(d.run(DICE_RACE) == third, f"the race after a restart is {d.run(DICE_RACE)!r}, not {third!r}")
        # By keys: the reader may still be bringing back where the learner was, which moves the page.
        d.run(f"document.querySelector('{DICE_BACK}').focus()")
        d.keys(KEY["Enter"])
        check(race_at(d, "Draw 1") == first, f"back to draw 1 shows {d.run(DICE_RACE)!r}, not {first!r}")
        focused = d.run("return document.activeElement?.textContent")
        check(focused == "Draw again", f"the focus is on {focused!r} after going back")
        kept = d.run("return localStorage.getItem('fennwold:draws')")
        check(kept is None or "dice-race" not in kept, f"the first draw is still stored as another: {kept!r}")
    finally:
        close_window(d, env)


RACE = "#explore-race-model"
RACE_READOUTS = f"return [...document.querySelectorAll('{RACE} .fenn-readout dd')].map((d) => d.textContent.trim())"
RACE_SAID = f"return (document.querySelector('{RACE} .fenn-visually-hidden[aria-live=polite]')?.textContent ?? '')"
RACE_COMMITTED = f"return document.querySelector('{RACE}-predict')?.getAttribute('data-committed')"
# Python starts in the page after the chapter shows: a bound for a hang on a loaded machine.
PYTHON_START_S = 300


def race_window(env):
    """The program on the code chapter, waiting until the race's Python model has given its first values."""
    d = env.start()
    d.window_size(1280, 900)
    open_chapter(d, CODE_CHAPTER)
    d.run(f"document.querySelector('{RACE}').scrollIntoView({{block: 'start'}})")
    # The model's first values, or the status that says Python could not give them.
    shown = d.wait_for(
        f"const r = document.querySelector('{RACE}');"
        "if (r?.querySelectorAll('.fenn-readout').length === 2) return 'values';"
        "return r?.querySelector('[data-python-model=failed]')?.textContent ?? null",
        seconds=PYTHON_START_S,
        what="the race model's first values from Python",
    )
    check(shown == "values", f"the race model shows {shown!r}")
    return d


@case
def python_explore_walk(env):
    """The race explore whose model is the book's Python function: wait for Python, predict the
    1500 m time and commit it, then move the distance by keys and the speed by the End key and read
    the new values Python works out; the prediction is kept after the program starts again."""
    d = race_window(env)
    try:
        check(d.run(RACE_READOUTS) == ["80", "3.33"], f"the readouts at the start are {d.run(RACE_READOUTS)}")
        check(
            d.run(f"return document.querySelector('{RACE} .fenn-explore-controls').disabled") is True,
            "the sliders are not locked before the prediction",
        )
        shots(env, d, "python-explore-locked", RACE)

        field = f"{RACE}-number"
        d.centre(field)
        d.click(field)
        d.keys(*"300")
        d.wait_for(f"return document.querySelector('{field}').value === '300'", what="the typed prediction")
        d.click(f"{RACE}-predict .fenn-predict-commit")
        check(d.wait_for(RACE_COMMITTED + " === 'true'", what="the committed prediction"), "not committed")
        compare = d.run(
            f"return document.querySelector('{RACE}-predict .fenn-predict-compare')?.getAttribute('data-correct')"
        )
        check(compare == "true", f"300 s for 1500 m was judged {compare!r}")
        check(
            d.run(f"return document.querySelector('{RACE} .fenn-explore-controls').disabled") is False,
            "the sliders stay locked after the commit",
        )

        # One step of the distance slider by the arrow key: 500 m, worked out by Python after a pause.
        slider = f"{RACE}-param-d-slider"
        d.centre(slider)
        d.run(f"document.querySelector('{slider}').focus()")
        d.keys(KEY["Right"])
        d.wait_for(RACE_READOUTS + ".join() === '100,3.33'", seconds=PYTHON_START_S, what="Python's time for 500 m")
        d.wait_for(RACE_SAID + ".includes('100')", what="the new time said")
        said = d.run(RACE_SAID)
        check("time (s): 100" in said, f"the live region says {said!r}")

        # The speed to its top by the End key: 500 m at 8 m/s.
        speed = f"{RACE}-param-v-slider"
        d.run(f"document.querySelector('{speed}').focus()")
        d.keys(KEY["End"])
        d.wait_for(RACE_READOUTS + ".join() === '62.5,2.08'", seconds=PYTHON_START_S, what="Python's values at 8 m/s")
        shots(env, d, "python-explore-committed", RACE)
    finally:
        close_window(d, env)

    d = race_window(env)
    try:
        check(d.wait_for(RACE_COMMITTED + " === 'true'", what="the kept prediction"), "the prediction was not kept")
        check(d.run(RACE_READOUTS) == ["80", "3.33"], f"the readouts after a restart are {d.run(RACE_READOUTS)}")
        check(
            d.run(f"return document.querySelector('{RACE} .fenn-explore-controls').disabled") is False,
            "the sliders are locked again after a restart",
        )
    finally:
        close_window(d, env)


@case
def cell_chart_walk(env):
    """Run the sample's chart cell with a click: its bar chart appears under the output, named by
    its spoken description."""
    d = env.start()
    try:
        d.window_size(1280, 900)
        open_chapter(d, CODE_CHAPTER)
        d.run(
            "const c = [...document.querySelectorAll('[data-block=\"cell\"] .fenn-cell')]"
            ".find((e) => e.textContent.includes('from fenn import chart'));"
            "c.setAttribute('data-walk', 'chart')"
        )
        cell = ".fenn-cell[data-walk=chart]"
        # The page settles first: the cells above lay out their editors as the chapter opens.
        d.wait_for(f"return document.querySelector('{cell} [data-action=run]').getBoundingClientRect().height > 0")
        d.click(f"{cell} [data-action=run]")
        d.wait_for(
            f"return document.querySelector('{cell}').getAttribute('data-runs') === '1'",
            seconds=180,
            what="the cell's run",
        )
        output = d.run(f"return document.querySelector('{cell} .fenn-output')?.textContent")
        label = d.run(f"return document.querySelector('{cell} .fenn-cell-chart')?.getAttribute('aria-label')")
        check(label is not None, f"no chart under the cell; its output: {output!r}")
        check(
            label == "Chart: Average speeds. bars Ada 5, Ben 4, Cy 4.",
            f"the chart is named {label!r}",
        )
        bars = d.run(f"return document.querySelectorAll('{cell} .fenn-cell-chart rect[clip-path]').length")
        check(bars == 3, f"the chart has {bars} bars")
        shots(env, d, "cell-chart", f"{cell} .fenn-cell-chart")
    finally:
        close_window(d, env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--screenshots", type=Path)
    args = parser.parse_args()
    if not shutil.which("WebKitWebDriver"):
        print(f"FAILED {args.case}: WebKitWebDriver is missing (Debian webkit2gtk-driver)", file=sys.stderr)
        return 1
    work = Path(tempfile.mkdtemp(prefix="fenn-explore-e2e-"))
    env = Env(args.program.resolve(), work, args.screenshots.resolve() if args.screenshots else None)
    return CASES.run(args.case, env, work)


if __name__ == "__main__":
    sys.exit(main())
