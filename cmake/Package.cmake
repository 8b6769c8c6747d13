# Installation and the Debian package.
#
#   cmake --install build --prefix /usr       # or: cd build && cpack -G DEB
#
# Layout under the prefix: bin/kavro-host; lib/kavro/libkavro_bens.so (a private library,
# loaded by its host with dlopen, so not in the linker's path); include/kavro_bens.h;
# share/kavro/{database,scripts} (scripts/install-schema finds the schema beside itself);
# share/doc/kavro-bens/ (README and the administration examples). The host looks for the
# library next to itself and in ../lib/kavro first, so an installed host never loads one
# from a build tree.
include(GNUInstallDirs)
# Debian names the documentation folder after the package.
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kavro-bens)

set(KAVRO_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/kavro)

install(TARGETS kavro_bens LIBRARY DESTINATION ${KAVRO_LIBRARY_DIR})
install(TARGETS kavro-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/kavro_bens.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY database/ DESTINATION ${KAVRO_SHARE_DIR}/database)
install(PROGRAMS scripts/install-schema scripts/upgrade-schema scripts/add-login scripts/depreciate scripts/db
        DESTINATION ${KAVRO_SHARE_DIR}/scripts)
install(FILES scripts/lib.sh DESTINATION ${KAVRO_SHARE_DIR}/scripts)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/admin DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME kavro-bens)
set(CPACK_PACKAGE_VENDOR "KAVRO")
set(CPACK_PACKAGE_CONTACT "KAVRO <suporte@kavro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KAVRO fixed-asset module (bens) and its host")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Library dependencies come from the binaries themselves (dpkg-shlibdeps); the rest are
# what the module needs at run time beside them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
# Debug information goes into its own -dbgsym package, not into the library users install.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
include(CPack)
