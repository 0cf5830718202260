#pragma once

#include "afx/afx.h"

// The application object: it runs the main dialog and ends the program when it closes.
class CBlendApp : public CWinApp {
public:
    CBlendApp();
    ~CBlendApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CBlendApp theApp;
