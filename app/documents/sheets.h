#pragma once
// Sheets: the modal dialogs a command shows over the window that called it (the save dialog, the
// print dialog), found again and ended the way the learner's Cancel would end them.
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace fenn::shell {
class App;
}

namespace fenn::documents::sheets {

// The visible dialog shown over `parent`, or null; main thread.
GtkWindow* attached(GtkWindow* parent);

// The top-level window of the window labelled `label`; throws "the window is gone" when there is
// none. Main thread.
GtkWindow* window_of(shell::App& app, const std::string& label);

// Ends a dialog as its Cancel button does; main thread.
void cancel(GtkWindow* sheet);

}  // namespace fenn::documents::sheets
