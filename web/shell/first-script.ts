// Imported first by the page's entry, so this is the moment the page's first script ran.
export const firstScriptAtMs = performance.timeOrigin + performance.now();
