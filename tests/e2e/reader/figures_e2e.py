#!/usr/bin/env python3
"""The sample book's figures as a learner meets them in the real window under Xvfb: the graph of
the ways to school switched by mouse and keyboard, with what the explore says and how the graph
lays out in a wide and a narrow window; and the plot of the learner's own scratch rows, its
marker, slider and range, kept in the learner's database over a restart.

Usage: figures_e2e.py CASE --program PATH [--screenshots DIR]
Run it inside a session bus of its own (dbus-run-session), as CTest does.
"""
import json
import sqlite3
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from explore_e2e import GLANCE, open_chapter  # noqa: E402
from reader_e2e import STORE_SETTLED, card_of, close_window, run_suite, show_exercise  # noqa: E402
from webdriver import KEY  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from cases import Cases, Failure, check  # noqa: E402

CASES = Cases()
case = CASES.case

WAYS = "#explore-ways-to-school"
GRAPH_BOX = f"{WAYS} .fenn-graph"
PRESSED = f"return [...document.querySelectorAll('{GRAPH_BOX} [data-toggle]')].map((t) => t.getAttribute('data-key') + '=' + t.getAttribute('aria-pressed')).join(' ')"
MINUTES = f"return document.querySelector('{WAYS} .fenn-readout dd')?.textContent.trim()"
CHOSEN = f"return [...document.querySelectorAll('{WAYS} .fenn-explore-controls input:checked')].map((i) => i.closest('label')?.textContent.trim()).join(' ')"
FOCUSED = "return document.activeElement?.getAttribute('data-key')"
# Everything the explore's live region says, in order (a toggle's words are followed within half
# a second by the new readout, sooner than a poll may look).
LISTEN = f"""const region = document.querySelector('{WAYS} .fenn-visually-hidden[aria-live=polite]');
window.__said = [];
new MutationObserver(() => __said.push(region.textContent)).observe(region, {{childList: true, characterData: true, subtree: true}});
return true;"""
SAID = "return window.__said"
# The graph's texts: pairs whose boxes overlap, the smallest drawn height, and how far the drawing
# reaches past the window's right edge.
LAYOUT = f"""const box = document.querySelector('{GRAPH_BOX}');
const texts = [...box.querySelectorAll('text')].map((t) => [t.textContent, t.getBoundingClientRect()]);
const clashes = [];
for (let i = 0; i < texts.length; i++)
  for (let j = i + 1; j < texts.length; j++) {{
    const [a, p] = texts[i], [b, q] = texts[j];
    if (p.left < q.right - 1 && q.left < p.right - 1 && p.top < q.bottom - 1 && q.top < p.bottom - 1) clashes.push(a + '/' + b);
  }}
const svg = box.querySelector('svg').getBoundingClientRect();
return {{clashes, texts: texts.length, smallest: Math.min(...texts.map(([, r]) => r.height)),
  past: Math.max(0, svg.right - document.documentElement.clientWidth), width: Math.round(svg.width),
  drawnAt: +box.querySelector('svg').getAttribute('width')}};"""
DESCRIPTION = (
    "A graph with 4 nodes (Home, Park, Bridge, School) and 4 edges: Home to Park, 4, {p}; "
    "Park to School, 6, {p}; Home to Bridge, 3, {b}; Bridge to School, 9, {b}."
)


def pointer(d, *moves):
    """Sends one sequence of mouse actions."""
    actions = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": list(moves)}
    d.cmd("POST", "/actions", {"actions": [actions]})
    d.cmd("DELETE", "/actions")


def pointer_over(d, css, hover=None):
    """Moves the mouse onto the element until the page finds it (or `hover`) under the pointer, and
    answers that point. Under load the driver can place a move by a scroll position the page has
    already left, so a press there would fall on another shape; a move alone changes nothing, so it
    may be made again."""
    d.centre(css)
    at = (
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]"
    )
    for _ in range(10):
        x, y = d.run(at, css)
        pointer(d, {"type": "pointerMove", "duration": 0, "origin": "viewport", "x": x, "y": y})
        if d.wait_for(f"return document.querySelector('{hover or css}')?.matches(':hover')", seconds=5, quiet=True):
            return x, y
    raise Failure(f"the mouse did not come over {css}")


def press_toggle(d, css):
    """A click on a toggle of a drawn figure, pressed and let go where the page found the pointer
    over it (a press and a release on different shapes make no click)."""
    x, y = pointer_over(d, f"{css} .fenn-graph-line, {css} .fenn-graph-shape", css)
    move = {"type": "pointerMove", "duration": 0, "origin": "viewport", "x": x, "y": y}
    pointer(d, move, {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0})


def drag_from(d, css, dx):
    """A mouse drag of the element along x by `dx`, pressed where the page found the pointer over it."""
    x, y = pointer_over(d, css)
    steps = [
        {"type": "pointerMove", "duration": 30, "origin": "viewport", "x": x + dx * i // 6, "y": y} for i in range(1, 7)
    ]
    pointer(
        d,
        {"type": "pointerMove", "duration": 0, "origin": "viewport", "x": x, "y": y},
        {"type": "pointerDown", "button": 0},
        *steps,
        {"type": "pointerUp", "button": 0},
    )


def graph_shots(env, d, name):
    """The explore in both schemes, wide and narrow, each layout checked: no two texts overlap,
    nothing reaches past the window, and the texts keep a readable size after the window narrows."""
    for scheme in ("light", "dark"):
        d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
        for width, size in ((1280, "wide"), (420, "narrow")):
            d.window_size(width, 900)
            d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
            d.run(f"document.querySelector('{WAYS}').scrollIntoView({{block: 'start'}})")
            # Drawn again at the room the narrowed window leaves it, not shrunk from the wide drawing.
            lay = d.wait_for(
                LAYOUT.replace("return {", "const out = {") + "return Math.abs(out.drawnAt - out.width) <= 1 && out;",
                what=f"the graph drawn at its width in the {size} window",
            )
            check(lay["texts"] == 8, f"the graph draws {lay['texts']} texts: four names and four minutes")
            check(not lay["clashes"], f"texts overlap in the {size} {scheme} window: {lay['clashes']}")
            check(lay["past"] == 0, f"the graph reaches {lay['past']} px past the {size} window")
            check(
                lay["smallest"] >= 11,
                f"a text of the graph is drawn {lay['smallest']:.1f} px high in the {size} window",
            )
            env.shot(d, f"{name}-{size}-{scheme}")
    d.run("document.documentElement.removeAttribute('data-theme')")
    d.window_size(1280, 900)


@case
def graph_walk(env):
    """The paths to school switched by a click and by keys: the pressed states, the readout and the
    controls follow, each switch is said, the focus stays on the stretch through the redraw, and
    the graph lays out wide and narrow in both schemes."""
    d = env.start()
    try:
        d.window_size(1280, 900)
        open_chapter(d, "Distance and time")
        d.wait_for(f"return document.querySelector('{GRAPH_BOX} svg')", what="the graph")
        # The chapter above the graph has settled (its fonts and figures laid out), so the point
        # the mouse goes to is the stretch's.
        d.wait_for("return document.fonts.status === 'loaded'", what="the fonts")
        d.run(LISTEN)
        label = d.run(f"return document.querySelector('{GRAPH_BOX}').getAttribute('aria-label')")
        check(label == DESCRIPTION.format(p="absent", b="absent"), f"the graph is described as {label!r}")
        check(d.run(PRESSED) == "e1=false e2=false e3=false e4=false", f"at the start: {d.run(PRESSED)}")
        check(d.run(MINUTES) == "0", f"the minutes at the start read {d.run(MINUTES)!r}")

        # The mouse on the first stretch through the park: both of the park's stretches go. Every
        # press and click the page takes is kept for the failure's message.
        d.run(
            "window.__clicks = []; for (const kind of ['pointerdown', 'click']) addEventListener(kind, (e) =>"
            " __clicks.push([kind, e.clientX, e.clientY, e.target.closest('[data-key]')?.getAttribute('data-key')]), true)"
        )
        press_toggle(d, f"{GRAPH_BOX} [data-key=e1]")
        pressed = d.wait_for(
            PRESSED + " === 'e1=true e2=true e3=false e4=false'", what="the park's two stretches pressed", quiet=True
        )
        check(pressed, f"the click left the stretches at {d.run(PRESSED)}; the page took {d.run('return __clicks')}")
        d.wait_for(MINUTES + " === '10'", what="ten minutes through the park")
        said = d.wait_for(SAID + ".includes('minutes walked: 10') && __said", what="the new minutes said")
        check(
            said.index("Home to Park: through the park = 2") < said.index("minutes walked: 10"),
            f"the live region said {said}",
        )
        check(d.run(CHOSEN) == "2 0", f"the controls show {d.run(CHOSEN)!r}")
        label = d.run(f"return document.querySelector('{GRAPH_BOX}').getAttribute('aria-label')")
        check(label == DESCRIPTION.format(p="highlighted", b="absent"), f"after the click: {label!r}")

        # The keyboard from there: Tab to the stretch over the bridge, Enter to take it.
        check(d.run(FOCUSED) == "e1", f"the click left the focus on {d.run(FOCUSED)!r}")
        d.keys(KEY["Tab"])
        d.wait_for(FOCUSED + " === 'e2'", what="the focus on the park's second stretch")
        d.keys(KEY["Tab"])
        d.wait_for(FOCUSED + " === 'e3'", what="the focus on the way to the bridge")
        d.keys(KEY["Enter"])
        d.wait_for(PRESSED + " === 'e1=true e2=true e3=true e4=true'", what="every stretch pressed")
        d.wait_for(MINUTES + " === '22'", what="both ways walked")
        d.wait_for(SAID + ".includes('Home to Bridge: over the bridge = 2')", what="the bridge's switch said")
        check(d.run(FOCUSED) == "e3", f"the redraw moved the focus to {d.run(FOCUSED)!r}")
        check(d.run(CHOSEN) == "2 2", f"the controls show {d.run(CHOSEN)!r}")
        # Space switches it back, and does not scroll the page.
        top = d.run("return scrollY")
        d.keys(KEY["Space"])
        d.wait_for(PRESSED + " === 'e1=true e2=true e3=false e4=false'", what="the bridge left again")
        d.wait_for(MINUTES + " === '10'", what="the park's minutes alone")
        d.wait_for(SAID + ".includes('Home to Bridge: over the bridge = 0')", what="the bridge left, said")
        check(d.run(FOCUSED) == "e3", f"the redraw moved the focus to {d.run(FOCUSED)!r}")
        check(d.run("return scrollY") == top, "Space on a stretch scrolled the page")

        # The pressed state back on the bridge, for the pictures.
        d.keys(KEY["Enter"])
        d.wait_for(MINUTES + " === '22'", what="both ways walked again")
        graph_shots(env, d, "graph-walk")
    finally:
        close_window(d, env)


WALKER = card_of("walker-point")
PLOT_PANEL = f"{WALKER} [data-working-plot]"
MARKER = f"{PLOT_PANEL} .fenn-plot-marker"
ROWS = f"return [...document.querySelectorAll('{WALKER} .fenn-work-input')].map((i) => i.value)"
PLOT_PRESSED = (
    f"return [...document.querySelectorAll('{WALKER} .fenn-work-plot')]"
    ".map((b) => b.getAttribute('aria-pressed')).join(' ')"
)
# The plot as the panel shows it: the marker's place, the range, the slider, the curves drawn and
# the plotted rows' values at the marker.
READING = f"""const p = document.querySelector('{PLOT_PANEL}');
const field = (end) => p.querySelector('[id$=-plot-' + end + ']')?.value;
return p && {{at: field('at'), from: field('from'), to: field('to'), a: field('slider-a'),
  curves: p.querySelectorAll('.fenn-work-plot-figure .fenn-plot-curve').length,
  values: [...p.querySelectorAll('.fenn-work-curve-value')].map((v) => v.getAttribute('data-value'))}}"""
WALK_ROWS = ["0.5t", "t^2/8", "g(t) = a*t"]


def number(text):
    return float(text.replace("\u2212", "-").replace(",", "."))


def settled_reading(d, what, also="true"):
    """The panel's reading once the marker field and every row's value agree with each other (the
    values follow the marker a render later), and `also` holds of it (`r`)."""
    agree = (
        READING.replace("return p && {", "const r = p && {")
        + """;
if (!r || r.values.length !== 3 || r.values.includes('') || r.at === '') return null;
const t = +r.at.replace('\u2212', '-'), a = +r.a;
const near = (v, w) => Math.abs(+v - w) <= 1e-4 * Math.max(1, Math.abs(w));
return near(r.values[0], 0.5 * t) && near(r.values[1], t * t / 8) && near(r.values[2], a * t) && ("""
        + also
        + ") && r;"
    )
    return d.wait_for(agree, what=what)


def open_walker(d):
    d.window_size(1280, 900)
    open_chapter(d, GLANCE)
    d.wait_for(STORE_SETTLED + " === 'sqlite-native'", what="the learner's database")
    show_exercise(d, "walker-point")


def saved_plot(env):
    """The walker's scratch work as the learner's database holds it: its lines and its plot."""
    with sqlite3.connect(f"file:{env.profile_db()}?mode=ro", uri=True) as con:
        found = con.execute("SELECT lines, plot FROM working WHERE exercise_id = 'walker-point'").fetchall()
    check(len(found) == 1, f"the database holds {len(found)} working records of the walker")
    lines, plot = found[0]
    return json.loads(lines), json.loads(plot) if plot else None


@case
def row_plot_walk(env):
    """Three scratch rows plotted, the marker moved by keys and by mouse, a slider changed and the
    range edited; the database holds the plot, and after a restart it is there as it was left."""
    d = env.start()
    try:
        open_walker(d)
        d.click(f"{WALKER} .fenn-work-toggle")
        # The saved work is read once as the panel opens, which draws its rows again.
        d.wait_for(
            f"return document.querySelector('{WALKER} .fenn-work[data-loaded=true] .fenn-work-input')",
            what="the scratch paper loaded",
        )
        d.click(f"{WALKER} .fenn-work-input")
        d.keys(*WALK_ROWS[0])
        for row in WALK_ROWS[1:]:
            d.keys(KEY["Enter"])
            d.keys(*row)
        check(d.run(ROWS) == WALK_ROWS, f"the rows read {d.run(ROWS)}")
        d.wait_for(
            f"return document.querySelectorAll('{WALKER} .fenn-work-plot').length === 3", what="three Plot buttons"
        )
        for i in range(3):
            d.run(f"document.querySelectorAll('{WALKER} .fenn-work-plot')[{i}].setAttribute('data-walk', 'plot-{i}')")
            d.click(f"{WALKER} [data-walk=plot-{i}]")
            d.wait_for(
                f"return document.querySelector('{WALKER} [data-walk=plot-{i}]').getAttribute('aria-pressed') === 'true'",
                what=f"row {i + 1} plotted",
            )
        start = settled_reading(d, "the three rows plotted", "r.curves === 3")
        check(
            (start["at"], start["from"], start["to"], start["a"]) == ("0", "-10", "10", "1"),
            f"the plot starts at {start}",
        )

        # The keyboard on the marker: each Right is one step along t.
        d.run(f"document.querySelector('{MARKER}').focus()")
        d.keys(KEY["Right"], KEY["Right"])
        keyed = settled_reading(d, "the marker moved by keys", "Math.abs(+r.at - 0.2) < 1e-9")
        # The mouse: the marker dragged to the right.
        drag_from(d, MARKER, 120)
        dragged = settled_reading(d, "the marker dragged", f"+r.at > {number(keyed['at'])} + 1")
        # The slider of a, by its keys: End puts it at its top.
        d.run(f"document.querySelector('{PLOT_PANEL} [id$=-plot-slider-a]').focus()")
        d.keys(KEY["End"])
        slid = settled_reading(d, "the slider at its end", "r.a === '5'")
        check(slid["at"] == dragged["at"], f"the slider moved the marker from {dragged['at']} to {slid['at']}")
        # The range typed into its fields: from 0 to 8.
        for end, value in (("from", "0"), ("to", "8")):
            field = f"{PLOT_PANEL} [id$=-plot-{end}]"
            d.click(field)
            d.run(f"document.querySelector('{field}').select()")
            d.keys(*value, KEY["Enter"])
            d.wait_for(
                f"return document.querySelector('{field}').value === '{value}'", what=f"the range's {end} at {value}"
            )
        left = settled_reading(d, "the new range", "r.from === '0' && r.to === '8' && +r.at <= 8")
    finally:
        close_window(d, env)

    # The close waited for the save: the database holds the rows and the plot as they were left.
    lines, plot = saved_plot(env)
    check(lines == WALK_ROWS, f"the database holds the lines {lines}")
    check(plot is not None, "the database holds no plot")
    check(
        plot["rows"] == [{"line": i, "series": i} for i in range(3)]
        and (plot["lo"], plot["hi"], plot["ranged"], plot["sliders"]) == (0, 8, True, {"a": 5})
        and abs(plot["x"] - number(left["at"])) < 1e-9,
        f"the database holds the plot {plot}",
    )

    d = env.start()
    try:
        open_walker(d)
        back = settled_reading(d, "the plot after the restart", "r.curves === 3")
        check(back == left, f"the plot came back as {back}, not {left}")
        check(d.run(PLOT_PRESSED) == "true true true", f"the Plot buttons read {d.run(PLOT_PRESSED)}")
        check(d.run(ROWS) == WALK_ROWS, f"the rows came back as {d.run(ROWS)}")
        for scheme in ("light", "dark"):
            d.run(f"document.documentElement.setAttribute('data-theme', '{scheme}')")
            for width, size in ((1280, "wide"), (420, "narrow")):
                d.window_size(width, 900)
                d.wait_for(f"return innerWidth <= {width} && innerWidth > {width} - 40", what="the window size")
                d.run(f"document.querySelector('{PLOT_PANEL}').scrollIntoView({{block: 'start'}})")
                past = d.run(
                    f"return document.querySelector('{PLOT_PANEL}').getBoundingClientRect().right"
                    " - document.documentElement.clientWidth"
                )
                check(past <= 0, f"the plot reaches {past} px past the {size} window")
                env.shot(d, f"row-plot-walk-{size}-{scheme}")
    finally:
        close_window(d, env)


if __name__ == "__main__":
    sys.exit(run_suite(CASES, "fenn-figures-e2e-"))
