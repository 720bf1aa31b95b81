#pragma once
// What nearly every file of the removal tool needs: the class library's
// strings and times, its dialogs and controls, and the access library's whole
// interface. Not the only way in to the platform: a file that needs the
// Win32 calls or the resource tables includes those itself.

#include "platform/afx/afx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/afxcmn.h"
#include "platform/afxwin/afxdlgs.h"
#include "Tessel/tessel.h"
