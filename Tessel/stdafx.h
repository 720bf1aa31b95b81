#pragma once
// The library's one door to the platform: the class library's strings,
// arrays, maps, times and files.

#include "platform/afx/afx.h"
