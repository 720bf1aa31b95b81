#pragma once
// The class library stand-in: everything the system's code reaches through
// its precompiled header. The window and application classes come from
// afxwin.h, which includes this.

#include "platform/win32/windef.h"
#include "platform/afx/afxarray.h"
#include "platform/afx/afxobj.h"
#include "platform/afx/afxstr.h"
#include "platform/afx/afxcoll.h"
#include "platform/afx/afxtime.h"
#include "platform/afx/afxfile.h"
