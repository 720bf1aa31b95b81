#pragma once
// The valuation program's one door to the platform and to the access
// library: the class library's strings, arrays, maps and times, and every
// class of the library.

#include "platform/afx/afx.h"
#include "Tessel/tessel.h"
