# `make package`: a Debian package of what the install rules put under /usr. Its version and
# summary come from the version block; dpkg-shlibdeps works out its dependencies from the
# libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarrin)
set(CPACK_PACKAGE_VERSION "${QUARRIN_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quarrin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUARRIN_PRODUCT_NAME}: a test bench for an MMX alpha blend")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quarrin shows one dialog. Each press of its Test button reads test.tga from the"
  "current folder, blends it over the screen block at (100, 100) with a routine"
  "written with MMX instructions, and draws the result back onto the screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quarrin developers")

include(CPack)
