// The program's entry: everything happens in the application object, which
// the program defines as a global. A person uses the programs at a terminal;
// without one (standard input redirected) nobody could answer a dialog, so
// the program says so and ends instead of ending silently at its first wait.
#include "platform/afxwin/afxwin.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  if (!isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "%s: needs a terminal: standard input is not one. Start it at a terminal.\n",
                 argc > 0 ? argv[0] : "program");
    return 2;
  }
  return AfxWinMain(argc, argv);
}
