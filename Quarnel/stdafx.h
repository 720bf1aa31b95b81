#pragma once
// What nearly every file of the valuation program needs: the class
// library's strings, arrays, maps, times and files, and the access library's
// whole interface. Not the only way in to the platform: a file (or its own
// header) that needs the window classes, the Win32 calls or the resource
// tables includes those itself (the window classes also come along with the
// library's progress dialog).

#include "platform/afx/afx.h"
#include "Tessel/tessel.h"
