// The program's entry: everything happens in the application object, which
// the program defines as a global.
#include "platform/afx/afxwin.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
