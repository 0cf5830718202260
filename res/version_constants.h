// The values the version block uses, as the public documentation of the version resource gives
// them. Only the resource script includes this file.
#pragma once

// The version block's resource id. Without this definition the script would name the block by
// the string "VS_VERSION_INFO" instead of the number 1.
#define VS_VERSION_INFO 1

// File flags, and the mask of the ones that are meaningful.
#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL

// The operating system the file is built for, and the kind of file.
#define VOS__WINDOWS32 0x00000004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L
