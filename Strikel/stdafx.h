#pragma once
// The removal tool's one door to the platform and to the access library: the
// class library's strings, times, dialogs and controls, and every class of
// the library.

#include "platform/afx/afx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/afxcmn.h"
#include "platform/afxwin/afxdlgs.h"
#include "Tessel/tessel.h"
