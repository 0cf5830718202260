# Run by CPack on its staging tree, after the install into it and before the package is made.
# - Strips the programs as Debian's dh_strip does: debugging symbols and the .comment and .note
#   sections go (the compilers' names; .note.* sections such as the build ID stay).
# - Forgets the install record the staging install wrote in the build tree: the staging tree is
#   CPack's to delete, nobody uninstalls from it.
include(${CPACK_QUARRIN_CMAKE_DIR}/InstallRecord.cmake)

set(staging "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${staging}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_QUARRIN_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip ${program} failed: ${result}")
  endif()
endforeach()

quarrin_install_root("" "${staging}" root)
quarrin_install_record_file("${CPACK_QUARRIN_BUILD_DIR}" "${root}" record)
file(REMOVE "${record}")
