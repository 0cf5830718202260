# Installs the build tree BUILD_DIR under PREFIX into an emptied DESTDIR, as
# `make install DESTDIR=... PREFIX=...` does, so that what is there afterwards is what one install
# put there.
file(REMOVE_RECURSE "${DESTDIR}")
file(MAKE_DIRECTORY "${DESTDIR}")
set(ENV{DESTDIR} "${DESTDIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
