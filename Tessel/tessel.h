#pragma once
// The QuickBooks access library's whole public interface: include this one
// header to use the library.

#include "Tessel/stdafx.h"

#include "Tessel/qbutils.h"
#include "Tessel/qbattrlist.h"
#include "Tessel/qbfield.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbxml.h"
#include "Tessel/qbobject.h"
#include "Tessel/qbeventlog.h"
#include "Tessel/qbrequestbase.h"
#include "Tessel/qbconnection.h"
#include "Tessel/qbreport.h"
#include "Tessel/qbprogressdlg.h"
#include "Tessel/qbvaluation.h"
