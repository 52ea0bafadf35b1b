// The start-up benchmark's anchor: a bare GTK window with a WebKitGTK view that loads a page of one
// script, which notes when it ran and marks its first frame painted the way the program's page
// marks its screens (the next frame's task after the first frame), the floor of any page. Like the program under the
// benchmark, it lets WebKitWebDriver drive its one view, so both are started and read the same way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

WebKitWebView* g_view = nullptr;

const char* const kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title>"
    "<script>window.firstScriptAtMs = performance.timeOrigin + performance.now();"
    "requestAnimationFrame(() => setTimeout(() => performance.mark('bare:painted'), 0));</script>"
    "</head><body><p>A bare window.</p></body></html>";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer) { return g_view; }), nullptr);
                   }),
                   nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 820);
  g_view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", TRUE, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(g_view, kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
