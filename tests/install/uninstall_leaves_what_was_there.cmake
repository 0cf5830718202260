# `make uninstall` after installs from the build tree BUILD_DIR into scratch DESTDIRs under
# SCRATCH takes away exactly what they put there: every case ends with the tree it started with,
# with what someone else added meanwhile kept. Uninstalling again, with nothing recorded, fails
# and removes nothing. SOURCE_DIR holds the Makefile; MAKE is GNU make.
cmake_minimum_required(VERSION 3.25)

# Every path under root, directories included, relative and sorted.
function(tree_of root out)
  set(paths)
  if(EXISTS "${root}")
    file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
    list(SORT paths)
    list(PREPEND paths ".")
  endif()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

function(install_into destdir)
  set(ENV{DESTDIR} "${destdir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "install into ${destdir} failed: ${status}")
  endif()
endfunction()

function(uninstall_from destdir out)
  execute_process(COMMAND "${MAKE}" --no-print-directory -C "${SOURCE_DIR}" uninstall BUILD=${BUILD_DIR} PREFIX=/usr
                          DESTDIR=${destdir}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} "${status}" PARENT_SCOPE)
  set(${out}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

function(expect_tree destdir expected what)
  tree_of("${destdir}" actual)
  if(NOT actual STREQUAL expected)
    string(REPLACE ";" "\n  " actual "${actual}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(SEND_ERROR "${what}: ${destdir} holds\n  ${actual}\nexpected\n  ${expected}")
  endif()
endfunction()

# The cases: what is there before the install (a trailing / for a directory), what someone else
# adds after it, and how many installs there are before the uninstall.
set(cases into_nothing beside_others with_files_added_after)
set(into_nothing_BEFORE)
set(into_nothing_AFTER)
set(into_nothing_INSTALLS 2)
set(beside_others_BEFORE usr/bin/ usr/share/applications/other.desktop usr/share/icons/hicolor/ usr/share/man/man1/)
set(beside_others_AFTER)
set(beside_others_INSTALLS 1)
set(with_files_added_after_BEFORE usr/)
set(with_files_added_after_AFTER usr/share/metainfo/other.metainfo.xml usr/share/doc/quarrin/notes)
set(with_files_added_after_INSTALLS 1)

file(REMOVE_RECURSE "${SCRATCH}")
foreach(name IN LISTS cases)
  set(destdir "${SCRATCH}/${name}")
  foreach(path IN LISTS ${name}_BEFORE)
    if(path MATCHES "/$")
      file(MAKE_DIRECTORY "${destdir}/${path}")
    else()
      file(WRITE "${destdir}/${path}" "someone else's\n")
    endif()
  endforeach()
  tree_of("${destdir}" expected)

  foreach(i RANGE 1 ${${name}_INSTALLS})
    install_into("${destdir}")
  endforeach()
  if(NOT EXISTS "${destdir}/usr/bin/quarrin")
    message(FATAL_ERROR "${name}: the install put no program in ${destdir}")
  endif()
  # What is added stays, with the directories above it.
  foreach(path IN LISTS ${name}_AFTER)
    file(WRITE "${destdir}/${path}" "someone else's\n")
    while(NOT path STREQUAL "")
      list(APPEND expected "${path}")
      cmake_path(GET path PARENT_PATH path)
    endwhile()
    list(APPEND expected ".")
  endforeach()
  list(REMOVE_DUPLICATES expected)
  list(SORT expected)

  uninstall_from("${destdir}" status)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${name}: make uninstall failed (${status}):\n${status_OUTPUT}")
  endif()
  expect_tree("${destdir}" "${expected}" "${name}: after make uninstall")

  # Nothing is recorded now: a second uninstall says so and leaves the tree alone.
  uninstall_from("${destdir}" status)
  string(REGEX REPLACE "[ \n]+" " " said "${status_OUTPUT}")  # CMake wraps the message's lines
  if(status EQUAL 0 OR NOT said MATCHES "no install from .* is recorded; nothing removed")
    message(SEND_ERROR "${name}: a second make uninstall did not fail as it should (${status}):\n${status_OUTPUT}")
  endif()
  expect_tree("${destdir}" "${expected}" "${name}: after a second make uninstall")
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
