# `cpack -G DEB` in the build directory: a Debian package of the installed game
# (stripped, its library dependencies found by dpkg-shlibdeps, the copyright
# file where Debian wants it).
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "The Kestrel developers")
set(CPACK_PACKAGE_CONTACT "The Kestrel developers <kestrel@kestrelgame.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sail, trade and fight pirates to pay a ransom")
set(CPACK_PACKAGE_DESCRIPTION "A single-player game of sailing, trading and sea battles in four-colour\n\
320 x 200 graphics with the sound of a small PC speaker. Sail between seven\n\
ports and four islands, trade with a master trader who can be haggled with,\n\
fight enemy ships gun by gun, and pay the pirate's ransom within 30 days.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrelgame.org")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's copyright file and changelog, in share/doc/kestrel/ of the package.
set(KESTREL_DEB_DOC ${CMAKE_BINARY_DIR}/deb-doc)
file(MAKE_DIRECTORY ${KESTREL_DEB_DOC})
file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE licence_text)
string(REGEX REPLACE "\n" "\n " licence_indented "${licence_text}")
string(REGEX REPLACE "\n \n" "\n .\n" licence_indented "${licence_indented}")
file(WRITE ${KESTREL_DEB_DOC}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: kestrel\n\n"
  "Files: *\n"
  "Copyright: 2026 The Kestrel developers\n"
  "License: Expat\n ${licence_indented}\n")
file(WRITE ${KESTREL_DEB_DOC}/changelog
  "kestrel (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * The first release: the whole voyage, in a window, headless and in a web\n"
  "    browser.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  Fri, 25 Dec 2026 12:00:00 +0000\n")
execute_process(COMMAND gzip -9nf ${KESTREL_DEB_DOC}/changelog)
install(FILES ${KESTREL_DEB_DOC}/copyright ${KESTREL_DEB_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrel)
# A game of a Debian package lies in /usr/games; the data is found from there as
# from bin/, at the same depth.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_games_dir.cmake)
include(CPack)
