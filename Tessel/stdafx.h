#pragma once
// What nearly every file of the library needs: the class library's strings,
// arrays, maps, times and files. Not the only way in to the platform: a file
// that needs COM, the request processor's interface, the window classes, the
// Win32 calls or the resource tables includes those itself.

#include "platform/afx/afx.h"
