#pragma once
// Printing the print edition: print_pdf opens the print dialog over the calling window with the
// edition laid out and answers once the dialog and its printing have ended; show_pdf is the
// desktop's refusal of a command only a tablet host has; self_test_end_sheet cancels a dialog a
// self-test check left open.
#include <future>
#include <optional>
#include <string>

#include "shell/ipc.h"

typedef struct _GtkWindow GtkWindow;

namespace fenn::self_test {
struct SelfTest;
}

namespace fenn::documents::print_edition {

// How a print ended: nothing when printed or cancelled, else the toolkit's error sentence.
using Ended = std::optional<std::string>;

// The refusal of a print while another dialog is open over the window.
inline constexpr std::string_view kAnotherDialog = "another dialog is open in this window; close it, then print again";

// Starts printing over `parent` (main thread); answers when the print ends. A later print
// replaces the pending answer, which then ends with nothing. Throws the sentence of a refusal.
std::future<Ended> print(GtkWindow* parent, const std::string& title, std::span<const std::uint8_t> bytes);

// Cancels the dialog shown over `parent` and reports what it was (main thread):
// {"sheet": false} or {"sheet": true, "class", "printOperationKept", "closed"}.
Json end_sheet(GtkWindow* parent);

shell::Answer print_pdf_command(shell::Call& call);  // print_pdf: raw body and "fenn-name"; null
shell::Answer show_pdf_command(shell::Call& call);   // show_pdf: always refused on the desktop
// self_test_end_sheet; `running` is the run's self-test, null outside one.
shell::Answer end_sheet_command(self_test::SelfTest* running, shell::Call& call);

}  // namespace fenn::documents::print_edition
