#pragma once

#include "tga_header.h"

class CWnd;

// One press of Test: reads test.tga into header, copies the screen block of the image's size at
// (100, 100), blends the image over the copy with the MMX kernel, and draws the result back
// there. No file: nothing happens. A refused image, or anything the command cannot get, is said in
// a message box owned by owner, and nothing is drawn; when the platform says why the screen could
// not be read or drawn, its reason is a second line of the message.
void RunOverlayTestCommand(CWnd& owner, TgaHeader& header);

// The messages of the command.
inline constexpr char kRefusedTypeMessage[] = "Compressed format not supported";
inline constexpr char kTooLargeMessage[] = "The image in test.tga is too large to read";
inline constexpr char kOutOfMemoryMessage[] = "Not enough memory to read the image in test.tga";
inline constexpr char kNoBitmapMessage[] = "Cannot create a bitmap of the image's size";
inline constexpr char kNoScreenDcMessage[] = "Cannot get the screen's device context";
inline constexpr char kNoMemoryDcMessage[] = "Cannot create a memory device context";
inline constexpr char kCannotReadScreenMessage[] = "Cannot read the screen at (100, 100)";
inline constexpr char kCannotDrawMessage[] = "Cannot draw on the screen at (100, 100)";
