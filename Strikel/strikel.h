#pragma once
// The removal tool's application object: runs the main dialog modally and
// ends the program when it closes.

#include "Strikel/stdafx.h"

class CStrikelApp : public CWinApp
{
public:
    CStrikelApp();

    virtual BOOL InitInstance();
};

extern CStrikelApp theApp;
