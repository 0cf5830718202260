# Fails unless the disassembly of the blend library shows the MMX sequence and the feature query:
# the kernel must stay real MMX, not something a compiler lowered to SSE.
execute_process(COMMAND ${OBJDUMP} -d ${LIBRARY} OUTPUT_VARIABLE disassembly RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
foreach(pattern "%mm[0-7]" "punpcklbw" "pmullw" "psubw" "paddusw" "psrlw" "packuswb" "cpuid" "emms")
  if(NOT disassembly MATCHES "${pattern}")
    message(FATAL_ERROR "the blend library's code has no '${pattern}'")
  endif()
endforeach()
message(STATUS "MMX sequence, CPUID and EMMS present")

# The feature query is one CPUID instruction (function 1 straight away): each one can be a trap
# to a hypervisor, and asking function 0 first for the highest function doubles the cost.
string(REGEX MATCHALL "[ \t]cpuid" cpuids "${disassembly}")
list(LENGTH cpuids cpuidCount)
if(NOT cpuidCount EQUAL 1)
  message(FATAL_ERROR "the blend library has ${cpuidCount} CPUID instructions, not one")
endif()
message(STATUS "one CPUID instruction")
