#pragma once
// Nothing beyond the window classes is used from the extensions.
#include "platform/afxwin/afxwin.h"
