# What a desktop and a distribution expect beside the game: the manual page
# (made from --help and --version by help2man), the AppStream metainfo for
# software centres, and the licence with the booklet in share/doc/kestrel/.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(KESTREL_APP_ID org.kestrelgame.Kestrel)
set(KESTREL_SCREENSHOT_URL "https://kestrelgame.org/pictures" CACHE STRING
    "Where the web site publishes the booklet's pictures (the metainfo's screenshots)")

set(KESTREL_MAN_PAGE ${CMAKE_BINARY_DIR}/man/kestrel.6)
add_custom_command(OUTPUT ${KESTREL_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${HELP2MAN} --no-info --section=6 --name=sail,\ trade\ and\ fight\ pirates\ to\ pay\ a\ ransom
          --source=Kestrel --include=${CMAKE_CURRENT_LIST_DIR}/../tools/kestrel.h2m --output=${KESTREL_MAN_PAGE} $<TARGET_FILE:kestrel>
  # Compressed as a package wants it (no name or time in the header).
  COMMAND ${GZIP} -9nf ${KESTREL_MAN_PAGE}
  DEPENDS kestrel ${CMAKE_CURRENT_LIST_DIR}/../tools/kestrel.h2m
  COMMENT "Manual page" VERBATIM)
add_custom_target(kestrel_man ALL DEPENDS ${KESTREL_MAN_PAGE}.gz)

set(KESTREL_METAINFO ${CMAKE_BINARY_DIR}/${KESTREL_APP_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../tools/${KESTREL_APP_ID}.metainfo.xml.in ${KESTREL_METAINFO} @ONLY)

install(FILES ${KESTREL_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KESTREL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrel)
