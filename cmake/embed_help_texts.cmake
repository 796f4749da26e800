# cmake -DOUTPUT=FILE.cpp -DDIR=docs/help -P embed_help_texts.cmake
# Writes the table of the help's texts, each file of DIR under its name
# without .txt.
file(GLOB FILES ${DIR}/*.txt)
list(SORT FILES)
set(content "// Made from docs/help/*.txt by cmake/embed_help_texts.cmake: edit those.\n")
string(APPEND content "#include \"help/help_texts.h\"\n\nconst HelpText kHelpTexts[] = {\n")
set(count 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} text)
  string(FIND "${text}" ")help_text\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the text that ends the string it is put in")
  endif()
  string(APPEND content "    {\"${name}\", R\"help_text(${text})help_text\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND content "};\nconst int kHelpTextCount = ${count};\n")
# Written only when it changed, so that nothing rebuilds for nothing.
file(WRITE ${OUTPUT}.new "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
