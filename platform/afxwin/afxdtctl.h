#pragma once
// The date picker lives with the other common controls.
#include "platform/afxwin/afxcmn.h"
