# The product's version and name as the version block of the resource script gives them, so that
# they are written in one place: the build, the manual page and the package take them from here.
# Sets QUARRIN_VERSION ("1.2.3.4" from PRODUCTVERSION 1,2,3,4) and QUARRIN_PRODUCT_NAME (the
# ProductName string). Runs before project(), so it uses nothing but file and string commands.
function(quarrin_read_version_block script)
  file(STRINGS "${script}" versionLines REGEX "^[ \t]*PRODUCTVERSION[ \t]")
  list(LENGTH versionLines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${script}: expected one PRODUCTVERSION line, found ${count}")
  endif()
  if(NOT versionLines MATCHES "PRODUCTVERSION[ \t]+([0-9]+)[ \t]*,[ \t]*([0-9]+)[ \t]*,[ \t]*([0-9]+)[ \t]*,[ \t]*([0-9]+)")
    message(FATAL_ERROR "${script}: PRODUCTVERSION is not four numbers: ${versionLines}")
  endif()
  set(version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")

  file(STRINGS "${script}" nameLines REGEX "VALUE[ \t]+\"ProductName\"")
  if(NOT nameLines MATCHES "VALUE[ \t]+\"ProductName\"[ \t]*,[ \t]*\"([^\"]+)\"")
    message(FATAL_ERROR "${script}: no ProductName value in the version block")
  endif()

  set(QUARRIN_VERSION "${version}" PARENT_SCOPE)
  set(QUARRIN_PRODUCT_NAME "${CMAKE_MATCH_1}" PARENT_SCOPE)
  # Editing the script's version block configures the build again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
endfunction()
