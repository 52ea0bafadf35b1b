"""What this engine shows of a PDF in a blob: frame, an <object> and an <embed>: load and error
events, resource timing entries, and the frame's document. Run under a display:
`xvfb-run -a python3 tests/e2e/documents/pdf_frame_probe.py` (Debian's python3-gi and
gir1.2-webkit2-4.1); it prints what it saw after 6 s."""

import gi, sys, json

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2, GLib

PAGE = r"""<!doctype html><html><body><script>
const pdf = `%PDF-1.4
1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj
2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj
3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj
trailer<</Root 1 0 R>>
%%EOF`;
const seen = {};
const t0 = performance.now();
const note = (k, v) => { seen[k] = v === undefined ? Math.round(performance.now() - t0) : v; };
function make(tag, attr) {
  const url = URL.createObjectURL(new Blob([pdf], {type: 'application/pdf'}));
  const el = document.createElement(tag);
  el.style.width = '300px'; el.style.height = '300px';
  el.addEventListener('load', () => note(tag + ':load'));
  el.addEventListener('error', () => note(tag + ':error'));
  if (tag === 'object') el.type = 'application/pdf';
  if (tag === 'embed') el.type = 'application/pdf';
  el[attr] = url;
  document.body.appendChild(el);
  return {el, url};
}
const f = make('iframe', 'src');
const o = make('object', 'data');
const e = make('embed', 'src');
new PerformanceObserver((l) => l.getEntries().forEach((x) => note('timing:' + x.initiatorType + ':' + x.name.slice(0, 5)))).observe({type: 'resource', buffered: true});
setTimeout(() => {
  try { note('iframe:contentDocument', String(f.el.contentDocument && f.el.contentDocument.contentType)); } catch (x) { note('iframe:contentDocument', 'threw ' + x.name); }
  try { note('iframe:contentWindow', String(!!f.el.contentWindow)); note('iframe:frames', f.el.contentWindow && f.el.contentWindow.length); } catch (x) { note('iframe:contentWindow', 'threw ' + x.name); }
  try { note('object:contentDocument', String(o.el.contentDocument && o.el.contentDocument.contentType)); } catch (x) { note('object:contentDocument', 'threw ' + x.name); }
  note('entries', performance.getEntriesByType('resource').map((x) => x.initiatorType + ' ' + x.name.slice(0, 5)).join(','));
  note('iframe:rect', JSON.stringify(f.el.getBoundingClientRect().height));
  document.title = 'DONE ' + JSON.stringify(seen);
}, 6000);
</script></body></html>"""
w = Gtk.Window()
v = WebKit2.WebView()
w.add(v)
w.set_default_size(900, 700)
w.show_all()


def changed(*a):
    t = v.get_title() or ""
    if t.startswith("DONE"):
        print(t)
        Gtk.main_quit()


v.connect("notify::title", changed)
v.load_html(PAGE, "http://localhost/")
GLib.timeout_add_seconds(60, Gtk.main_quit)
Gtk.main()
