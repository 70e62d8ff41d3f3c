# The Debian package, built by `cpack -G DEB` (scripts/package) from the install rules in
# data/CMakeLists.txt. Its runtime dependencies are read from the program's linked libraries by
# dpkg-shlibdeps rather than listed by hand, so they follow whatever the build links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVANE_PROGRAM_NAME})
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "${ORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compute and verify file checksums in a window")
# In lines that fit a terminal, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Shows the MD5, SHA-1, SHA-2 and SHA-3 checksums of a file, verifies a pasted"
       "or dropped checksum by trying CRC-32 and the ten digests in turn, and"
       "converts text to strike-through or ROT13.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvane.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
