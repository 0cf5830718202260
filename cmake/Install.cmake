# What `make install` puts under the prefix: the program, its desktop entry and AppStream metainfo,
# its icon in the hicolor theme, its manual page, and its copyright file and changelog. The Debian
# package holds the same files, so the manual page and the changelog are compressed as Debian's
# policy asks (gzip -9n: the best compression, and no name or time stamp, so that two builds give
# the same bytes). The theme's index cache is the system's to refresh (the package system does it
# through its triggers), so nothing here writes one.
#
# Every directory installed to is listed in installDirectories: the install notes which of them it
# has to make, so that `make uninstall` (cmake/Uninstall.cmake) removes those and no other.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseHistory.cmake)

find_program(GZIP gzip REQUIRED)

set(applicationsDir ${CMAKE_INSTALL_DATADIR}/applications)
set(metainfoDir ${CMAKE_INSTALL_DATADIR}/metainfo)
set(manualDir ${CMAKE_INSTALL_MANDIR}/man1)
# Named after the package, not CMAKE_INSTALL_DOCDIR's project name: Debian looks for the copyright
# file in /usr/share/doc/<package>.
set(docDir ${CMAKE_INSTALL_DATADIR}/doc/quarrin)
set(iconSizes 16 32 48)
set(installDirectories ${CMAKE_INSTALL_BINDIR} ${applicationsDir} ${metainfoDir} ${manualDir} ${docDir})
foreach(size IN LISTS iconSizes)
  list(APPEND installDirectories ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Before the first file: which of the directories are not there yet.
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallRecord.cmake\")
  quarrin_install_root(\"\$ENV{DESTDIR}\" \"\${CMAKE_INSTALL_PREFIX}\" quarrinInstallRoot)
  quarrin_missing_directories(\"\${quarrinInstallRoot}\" \"${installDirectories}\" quarrinMadeDirectories)
")

install(TARGETS quarrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/quarrin.desktop DESTINATION ${applicationsDir})
foreach(size IN LISTS iconSizes)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/${size}x${size}/quarrin.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The metainfo's release is the changelog's latest entry, which must be the version block's.
quarrin_read_latest_release(${PROJECT_SOURCE_DIR}/packaging/changelog "${QUARRIN_VERSION}")
set(QUARRIN_METAINFO_ID io.github.quarrin.quarrin)
configure_file(${PROJECT_SOURCE_DIR}/res/${QUARRIN_METAINFO_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/res/${QUARRIN_METAINFO_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/res/${QUARRIN_METAINFO_ID}.metainfo.xml DESTINATION ${metainfoDir})

# The copyright file states the licence in LICENSE word for word, indented as the machine-readable
# format wants it: each line after one space, an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" licenceStart)
if(licenceStart LESS 0)
  message(FATAL_ERROR "LICENSE: no MIT permission notice in it")
endif()
string(SUBSTRING "${licence}" ${licenceStart} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " QUARRIN_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

configure_file(${PROJECT_SOURCE_DIR}/docs/quarrin.1.in ${PROJECT_BINARY_DIR}/docs/quarrin.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog COPYONLY)
set(compressed)
foreach(file IN ITEMS docs/quarrin.1 packaging/changelog)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${file}.gz
    COMMAND ${GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/${file}
    DEPENDS ${PROJECT_BINARY_DIR}/${file}
    COMMENT "Compressing ${file}")
  list(APPEND compressed ${PROJECT_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(quarrin_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${PROJECT_BINARY_DIR}/docs/quarrin.1.gz DESTINATION ${manualDir})
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${docDir})

# After the last file: the record of what this install put where.
install(CODE "
  quarrin_write_install_record(\"${PROJECT_BINARY_DIR}\" \"\$ENV{DESTDIR}\" \"\${CMAKE_INSTALL_PREFIX}\"
                               \"\${CMAKE_INSTALL_MANIFEST_FILES}\" \"\${quarrinMadeDirectories}\")
")
