# Every target of ours takes these through quarrin_warnings; third-party headers come in as
# system includes, so their warnings stay theirs.
add_library(quarrin_warnings INTERFACE)
target_compile_options(quarrin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wformat=2)
