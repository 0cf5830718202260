#pragma once

// Resources compiled into the program: found by type and id, the way the window API finds them in
// a module. The program's resources are the compiled resource file that the build embeds.

#include "win/types.h"

// An integer id passed where a resource name is expected: the pointer's value is the id.
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(name) ((reinterpret_cast<UINT_PTR>(name) >> 16) == 0)

#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)

// The module whose resources are the program's own (a null name), or null for any other name.
HMODULE GetModuleHandleA(LPCSTR moduleName);

// The resource of that type and id in the module (null: the program's own), or null. Names given
// as strings are not used by the program; they find nothing.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's bytes stay where the build put them: loading and locking only hand them out.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
