// A trial print of the print edition in a separate program before the real print draws it on
// the main loop: a PDF built to draw forever, to fill memory or to draw one huge image ends the
// trial program at its limits, and the program refuses it instead of freezing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

namespace fenn::documents::print_edition {

// The limits of one trial: the CPU time one page may take to draw, the memory the trial program
// may use, and the wall time the whole trial may take on a loaded machine.
struct TrialLimits {
  unsigned page_cpu_seconds = 5;
  std::uint64_t memory_bytes = 1ull << 30;
  std::chrono::seconds wall{120};
};

// The trial program: beside the running program, else where the build made it.
std::filesystem::path trial_program();

// Whether every page of `pdf` draws within `limits`, drawn by `program` onto a print surface;
// false too when the program cannot run.
bool trial_print(std::span<const std::uint8_t> pdf, const std::filesystem::path& program, const TrialLimits& limits);

}  // namespace fenn::documents::print_edition
