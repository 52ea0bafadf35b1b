// The help page's entry: the document parsed once, the words of the default profile's language,
// the page's title, screen and language set, and the viewer drawn into the element.
import { render } from 'preact';
import { wordsFor } from '../../i18n/catalogues';
import { readSettings } from '../../shell/settings-store';
import { addHelpStyles } from './help-styles';
import HELP_TEXT from './help.md?raw';
import { type HelpDocument, parseHelp } from './parse';
import { HelpViewer } from './viewer';

let parsed: HelpDocument | undefined;

/** The help document, parsed on first use. */
export function helpDocument(): HelpDocument {
  return (parsed ??= parseHelp(HELP_TEXT));
}

function storage(win: Window): Storage | undefined {
  try {
    return win.localStorage;
  } catch {
    return undefined;
  }
}

/** Shows the help in `element`; in the desktop's help window when the query's help is "window". */
export function mountHelp(
  element: HTMLElement,
  query: string = element.ownerDocument.defaultView!.location.search,
): void {
  const doc = element.ownerDocument;
  const win = doc.defaultView!;
  const help = helpDocument();
  const words = wordsFor(readSettings(storage(win)).language ?? 'en');
  doc.title = help.title;
  doc.documentElement.setAttribute('data-screen', 'help');
  doc.documentElement.lang = words.language;
  addHelpStyles(doc);
  const inWindow = new URLSearchParams(query).get('help') === 'window';
  render(<HelpViewer doc={help} words={words} inWindow={inWindow} />, element);
}
