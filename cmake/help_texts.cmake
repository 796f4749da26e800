# The help's pages: docs/help/*.txt, compiled into the help layer as text, so
# that they are edited as plain text beside the booklet they follow.
function(kestrel_help_texts root out)
  file(GLOB files CONFIGURE_DEPENDS ${root}/docs/help/*.txt)
  list(SORT files)
  set(generated ${CMAKE_BINARY_DIR}/generated/help_texts.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${generated} -DDIR=${root}/docs/help -P ${root}/cmake/embed_help_texts.cmake
    DEPENDS ${files} ${root}/cmake/embed_help_texts.cmake
    COMMENT "The help's pages")
  set(${out} ${generated} PARENT_SCOPE)
endfunction()
