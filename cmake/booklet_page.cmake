# cmake -DCMARK_GFM=... -DSOURCE=booklet.md -DTEMPLATE=page.html -DOUTPUT=booklet.html -P booklet_page.cmake
# The booklet's Markdown as HTML inside the page template (its @BODY@). The
# headings get the ids that the contents' links name, made as the usual
# Markdown renderers make them: lower case, punctuation dropped, spaces as
# hyphens.
execute_process(COMMAND ${CMARK_GFM} --extension table ${SOURCE}
                OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark-gfm could not convert ${SOURCE}")
endif()
set(done "")
while(body MATCHES "<h([23])>([^<]*)</h[23]>")
  set(level ${CMAKE_MATCH_1})
  set(title "${CMAKE_MATCH_2}")
  string(FIND "${body}" "${CMAKE_MATCH_0}" at)
  string(SUBSTRING "${body}" 0 ${at} before)
  string(LENGTH "${CMAKE_MATCH_0}" length)
  math(EXPR rest "${at} + ${length}")
  string(SUBSTRING "${body}" ${rest} -1 body)
  string(TOLOWER "${title}" id)
  string(REGEX REPLACE "&[a-z]+;" "" id "${id}")
  string(REGEX REPLACE "[^a-z0-9 -]" "" id "${id}")
  string(REPLACE " " "-" id "${id}")
  string(APPEND done "${before}<h${level} id=\"${id}\">${title}</h${level}>")
endwhile()
set(BODY "${done}${body}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
