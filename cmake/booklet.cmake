# The instruction booklet as a web page: docs/booklet.md turned into HTML by
# cmark-gfm (tables included) inside docs/booklet-page.html, with its style and
# its pictures beside it. Used by the native build (installed with the game)
# and by the browser build (a page of the site).
find_program(CMARK_GFM cmark-gfm REQUIRED)
get_filename_component(KESTREL_BOOKLET_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# Makes OUT_DIR/booklet.html, OUT_DIR/booklet.css and OUT_DIR/pictures/*.png
# at build time, under the target TARGET (built by default).
function(kestrel_add_booklet target out_dir)
  set(docs ${KESTREL_BOOKLET_ROOT}/docs)
  file(GLOB pictures CONFIGURE_DEPENDS ${docs}/pictures/*.png)
  set(outputs ${out_dir}/booklet.html ${out_dir}/booklet.css)
  set(copies)
  foreach(picture ${pictures})
    get_filename_component(name ${picture} NAME)
    list(APPEND outputs ${out_dir}/pictures/${name})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${picture} ${out_dir}/pictures/${name})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/pictures
    COMMAND ${CMAKE_COMMAND} -DCMARK_GFM=${CMARK_GFM} -DSOURCE=${docs}/booklet.md
            -DTEMPLATE=${docs}/booklet-page.html -DOUTPUT=${out_dir}/booklet.html
            -P ${KESTREL_BOOKLET_ROOT}/cmake/booklet_page.cmake
    COMMAND ${CMAKE_COMMAND} -E copy ${docs}/booklet.css ${out_dir}/booklet.css
    ${copies}
    DEPENDS ${docs}/booklet.md ${docs}/booklet-page.html ${docs}/booklet.css ${pictures}
            ${KESTREL_BOOKLET_ROOT}/cmake/booklet_page.cmake
    COMMENT "The instruction booklet as a web page" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
