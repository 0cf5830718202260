// Resource ids of the program. The resource script includes this file too, so it holds only
// preprocessor definitions.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_BLEND_DIALOG 102
#define IDC_TEST 1000
