# What `make install` puts under the prefix: the program, its desktop entry, its icon in the
# hicolor theme and its manual page. The theme's index cache is the system's to refresh (the
# package system does it through its triggers), so nothing here writes one.
include(GNUInstallDirs)

install(TARGETS quarrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/quarrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN ITEMS 16 32 48)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/${size}x${size}/quarrin.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/docs/quarrin.1.in ${PROJECT_BINARY_DIR}/docs/quarrin.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/docs/quarrin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
