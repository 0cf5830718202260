# `make package`: a Debian package of what the install rules put under /usr, which lintian passes
# without a remark. Its version comes from the version block; dpkg-shlibdeps works out the
# libraries it depends on, and it depends besides on the font the dialog falls back to (DejaVu
# Sans stands in for the template's "MS Sans Serif").
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarrin)
set(CPACK_PACKAGE_VERSION "${QUARRIN_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quarrin developers")
set(CPACK_PACKAGE_CONTACT "Quarrin developers <quarrin@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test bench for an MMX alpha blend drawn over the screen")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quarrin shows one dialog. Each press of its Test button reads test.tga from the"
  "current folder, blends it over the screen block at (100, 100) with a routine"
  "written with MMX instructions, and draws the result back onto the screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The program is stripped as Debian strips it, .comment and .note included, once CPack has
# installed it into its staging tree (cmake/PackageStaging.cmake); CPack's own stripping would
# keep those sections.
find_program(CMAKE_STRIP strip REQUIRED)
set(CPACK_QUARRIN_STRIP "${CMAKE_STRIP}")
set(CPACK_QUARRIN_BUILD_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_QUARRIN_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStaging.cmake)

include(CPack)
