// The print edition's view in a real WebKitGTK window with the built page's style sheets and
// policy: a small PDF in the view's blob: frame, which the test looks at in a screenshot.
import { render } from "preact";
import { DEFAULT_WORDS } from "../../../web/i18n/catalogues";
import { WordsContext } from "../../../web/i18n/context";
import { PdfView } from "../../../web/documents/pdf/pdf-view";
import { minimalPdf } from "../../../web/selftest/minimal-pdf";

declare global {
  interface Window {
    __probe?: unknown;
  }
}

const violations: string[] = [];
document.addEventListener("securitypolicyviolation", (e) =>
  violations.push(`${e.effectiveDirective} ${e.blockedURI}`),
);

const app = document.getElementById("app")!;
render(
  <WordsContext.Provider value={DEFAULT_WORDS}>
    <PdfView
      title="Élan vital: a first course in the physics of living things"
      bytes={minimalPdf("Elan vital, print edition")}
      onBack={() => undefined}
      onSend={async () => undefined}
    />
  </WordsContext.Provider>,
  app,
);

const frame = document.querySelector<HTMLIFrameElement>("[data-pdf-frame]")!;
let loaded = false;
frame.addEventListener("load", () => (loaded = true));
setTimeout(() => {
  const box = frame.getBoundingClientRect();
  const bar = document.querySelector(".fenn-pdf-bar")!.getBoundingClientRect();
  window.__probe = {
    loaded,
    src: frame.src.slice(0, 5),
    violations,
    frame: {
      top: Math.round(box.top),
      height: Math.round(box.height),
      bottom: Math.round(box.bottom),
    },
    bar: Math.round(bar.height),
    title: document.title,
    kindShown:
      getComputedStyle(document.querySelector(".fenn-pdf-kind")!).display !==
      "none",
    printRight: Math.round(
      document
        .querySelector('[data-action="print-pdf"]')!
        .getBoundingClientRect().right,
    ),
  };
  document.title = "ready";
}, 3000);
