// Beside the built page's own start: once the help viewer shows, it measures the layout, searches
// once when asked, and answers the test through `window.__probe`.
declare global {
  interface Window {
    __probe?: unknown;
  }
}

const query = new URLSearchParams(location.search);

function probe(): void {
  const root = document.querySelector<HTMLElement>("[data-help]");
  if (!root) {
    setTimeout(probe, 50);
    return;
  }
  const find = query.get("find");
  if (find !== null && !root.dataset.searched) {
    root.dataset.searched = "1";
    const field = root.querySelector<HTMLInputElement>('input[type="search"]')!;
    field.value = find;
    field.dispatchEvent(new Event("input", { bubbles: true }));
    setTimeout(probe, 300);
    return;
  }
  const rect = (s: string) =>
    document.querySelector(s)!.getBoundingClientRect();
  const topics = rect(".fenn-help-topics");
  const text = rect(".fenn-help-text");
  const key = document.querySelector("kbd")!;
  window.__probe = {
    title: document.title,
    screen: document.documentElement.dataset.screen,
    shown: root.dataset.helpShown,
    status: document.querySelector('[role="status"]')!.textContent,
    beside: topics.right <= text.left,
    background: getComputedStyle(root).backgroundColor,
    keyBottom: getComputedStyle(key).borderBottomWidth,
    product: document.querySelector(".fenn-help-product")?.textContent ?? null,
  };
  document.title = "ready";
}
probe();
