# The hardening a distribution builds its programs with, on for every target of this tree: the
# program, its libraries, the tests and the benchmarks, so that what is tested and measured is what
# ships. The fuzz tree never includes this file; its sanitizers choose their own flags.
#
# - _FORTIFY_SOURCE checks the sizes of the buffers handed to the C library where the compiler can
#   see them. Level 3 also uses sizes known only at run time; glibc grants it only to compilers
#   that can (GCC 12, clang 9), so the configure asks whether glibc would grant it here and takes
#   2 when not. It needs optimisation, so it is left out of Debug builds, and out of sanitized ones:
#   AddressSanitizer does not work with it (its own FAQ warns of false reports and missed ones).
# - A stack protector on every function with an array or an address-taken local, and probes on
#   stack growth, so that a large frame cannot step over the guard page.
# - Control-flow protection markers: an ENDBR64 at every function an indirect call may reach and
#   the shadow-stack note on each object. The note on the whole program needs every object linked
#   marked, and the C library's start-up files are not, so the markers are what the program gets.
#   Each flag is taken only where the compiler has it (-fcf-protection is x86's).
# - A position-independent executable, its relocations done at start-up and then made read-only.
if(NOT QUARRIN_HARDEN)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

if(NOT QUARRIN_SANITIZE)
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles([[
    #include <cstring>
    #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
    #error the C library does not fortify at level 3 with this compiler
    #endif
    int main() { return 0; }
  ]] QUARRIN_HAVE_FORTIFY_SOURCE_3)
  unset(CMAKE_REQUIRED_FLAGS)
  if(QUARRIN_HAVE_FORTIFY_SOURCE_3)
    set(fortifyLevel 3)
  else()
    set(fortifyLevel 2)
  endif()
  # -U first: a _FORTIFY_SOURCE already given (by CPPFLAGS, or a compiler that defines one) would
  # otherwise be redefined with a warning.
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortifyLevel}>")
endif()

foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "QUARRIN_HAVE${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" QUARRIN_HAVE_RELRO_NOW)
if(QUARRIN_HAVE_RELRO_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
