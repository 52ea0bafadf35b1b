#!/usr/bin/env python3
"""The sample book's figures as a learner meets them in the real window under Xvfb: the graph of
the ways to school switched by mouse and keyboard, with what the explore says and how the graph
lays out in a wide and a narrow window.

Usage: figures_e2e.py CASE --program PATH [--screenshots DIR]
Run it inside a session bus of its own (dbus-run-session), as CTest does.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from explore_e2e import open_chapter  # noqa: E402
from reader_e2e import close_window, run_suite  # noqa: E402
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


def press_toggle(d, css):
    """A click on a toggle of a drawn figure: the mouse is moved onto it until the page finds it
    under the pointer, then pressed and let go at that point. Under load the driver can place a
    move by a scroll position the page has already left, and a press and release on different
    shapes makes no click; a move alone changes nothing, so it may be made again."""
    target = f"{css} .fenn-graph-line, {css} .fenn-graph-shape"
    d.centre(target)
    at = (
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]"
    )
    for _ in range(10):
        x, y = d.run(at, target)
        move = {"type": "pointerMove", "duration": 0, "origin": "viewport", "x": x, "y": y}
        pointer(d, move)
        if d.wait_for(f"return document.querySelector('{css}')?.matches(':hover')", seconds=5, quiet=True):
            pointer(d, move, {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0})
            return
    raise Failure(f"the mouse did not come over {css}")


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


if __name__ == "__main__":
    sys.exit(run_suite(CASES, "fenn-figures-e2e-"))
