#pragma once

// xcb's XKB header, which is written for C: one of its records has a field named `explicit`, a
// C++ keyword, which is read here under another name. Include this, never <xcb/xkb.h> itself.

#define explicit explicit_field
#include <xcb/xkb.h>
#undef explicit
