#pragma once
// The request processor's COM object: connection, session and ticket rules of
// QuickBooks' request processor over one company file at a time. Programs never
// name it: linking the `qbstandin` target registers it under
// CLSID_RequestProcessor, and CoCreateInstance finds it there.

#include "platform/com/qbxmlrp.h"

namespace qbstandin {

/// Makes one request processor object and asks it for `iid` (the class's
/// create function, as CoCreateInstance calls it).
HRESULT create_request_processor(IUnknown* outer, REFIID iid, void** object);

}  // namespace qbstandin
