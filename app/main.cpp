// The program's entry: the command line is read before GTK starts, so --help, --version and a
// bad command line need no display.
#include <string>
#include <vector>

#include "launch/launch.h"
#include "program/startup.h"

int main(int argc, char** argv) {
  fenn::launch::mark_launched_at();
  std::vector<std::string> words(argv + 1, argv + argc);
  fenn::launch::LaunchArgs args = fenn::launch::launch_args(words);
  fenn::program::run(args);
}
