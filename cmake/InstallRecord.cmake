# What one install put where, kept in the build tree so that `make uninstall` can take away exactly
# that: the files installed and the directories the install had to make, nothing that was there
# before. CMake's own install_manifest.txt cannot serve: it holds neither DESTDIR nor the
# directories, and every install from the tree overwrites it, CPack's staging install included.
#
# There is one record for each place installed to ($DESTDIR and the prefix together), so that
# installs to several places, or an install and a package built beside it, keep apart. A second
# install to the same place adds to the record: the directories the first one made stay listed.
#
# Used at install time by the install rules (cmake/Install.cmake), by `make uninstall`
# (cmake/Uninstall.cmake) and by the package build (cmake/PackageStaging.cmake).

# Install scripts run without the project's policies; the functions here keep these.
cmake_policy(VERSION 3.25)

# The absolute, normal form of DESTDIR and prefix joined, as the install writes under them; a
# relative DESTDIR is taken from the folder the install runs in, as CMake's install does.
function(quarrin_install_root destdir prefix out)
  cmake_path(SET root NORMALIZE "${destdir}${prefix}")
  cmake_path(ABSOLUTE_PATH root NORMALIZE)
  string(REGEX REPLACE "(.)/+$" "\\1" root "${root}")
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

function(quarrin_install_record_file buildDir root out)
  string(MD5 key "${root}")
  set(${out} "${buildDir}/install-records/${key}.txt" PARENT_SCOPE)
endfunction()

# Sets out to the directories among dirs (relative to root) that do not exist yet, each with every
# missing directory above it, deepest first.
function(quarrin_missing_directories root dirs out)
  set(missing)
  foreach(dir IN LISTS dirs)
    set(path "${root}/${dir}")
    while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      list(APPEND missing "${path}")
      cmake_path(GET path PARENT_PATH parent)
      if(parent STREQUAL path)
        break()
      endif()
      set(path "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  list(SORT missing ORDER DESCENDING)
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# Reads a record into <prefix>_DESTDIR, <prefix>_PREFIX, <prefix>_FILES and <prefix>_DIRECTORIES;
# all empty when there is none.
function(quarrin_read_install_record file prefix)
  set(destdir)
  set(installPrefix)
  set(files)
  set(directories)
  if(EXISTS "${file}")
    file(STRINGS "${file}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^destdir (.*)$")
        set(destdir "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^prefix (.*)$")
        set(installPrefix "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^file (.+)$")
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^directory (.+)$")
        list(APPEND directories "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${prefix}_DESTDIR "${destdir}" PARENT_SCOPE)
  set(${prefix}_PREFIX "${installPrefix}" PARENT_SCOPE)
  set(${prefix}_FILES "${files}" PARENT_SCOPE)
  set(${prefix}_DIRECTORIES "${directories}" PARENT_SCOPE)
endfunction()

# Writes the record of an install to destdir and prefix of files (as the install manifest lists
# them, under the prefix) that made the directories newDirectories, joined with what an earlier
# install there recorded.
function(quarrin_write_install_record buildDir destdir prefix files newDirectories)
  quarrin_install_root("${destdir}" "${prefix}" root)
  quarrin_install_record_file("${buildDir}" "${root}" recordFile)
  quarrin_read_install_record("${recordFile}" old)

  set(installed ${old_FILES})
  foreach(file IN LISTS files)
    quarrin_install_root("${destdir}" "${file}" path)
    list(APPEND installed "${path}")
  endforeach()
  list(REMOVE_DUPLICATES installed)
  set(made ${old_DIRECTORIES} ${newDirectories})
  list(REMOVE_DUPLICATES made)
  list(SORT made ORDER DESCENDING)

  set(text "destdir ${destdir}\nprefix ${prefix}\n")
  foreach(file IN LISTS installed)
    string(APPEND text "file ${file}\n")
  endforeach()
  foreach(dir IN LISTS made)
    string(APPEND text "directory ${dir}\n")
  endforeach()
  file(WRITE "${recordFile}" "${text}")
endfunction()
