# One static library per layer, lowest first. Each layer sees the headers of
# its own folder and of the layers below it, and nothing above: its include
# directory holds only a link to its own folder, and its links to the layers
# below are private, so an include that points upward does not build.
# The native and the browser builds differ only in which machine files they
# leave out of the platform layer (PLATFORM_EXCLUDE, a regular expression).
# Sets KESTREL_ALL_LAYERS: every layer, for what reaches into all of them.
set(KESTREL_LAYERS platform core graphics sound input dialog port battle help flow)

function(kestrel_add_layers root platformExclude)
  set(includes ${CMAKE_BINARY_DIR}/layers)
  set(below)
  foreach(layer ${KESTREL_LAYERS})
    file(MAKE_DIRECTORY ${includes}/${layer})
    file(CREATE_LINK ${root}/${layer} ${includes}/${layer}/${layer} SYMBOLIC)
    file(GLOB sources CONFIGURE_DEPENDS ${root}/${layer}/*.cpp)
    # The program's entry goes into the executable only.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(layer STREQUAL "platform")
      list(FILTER sources EXCLUDE REGEX "${platformExclude}")
    endif()
    if(layer STREQUAL "help")
      include(${root}/cmake/help_texts.cmake)
      kestrel_help_texts(${root} helpTexts)
      list(APPEND sources ${helpTexts})
    endif()
    add_library(kestrel_${layer} STATIC ${sources})
    target_include_directories(kestrel_${layer} PUBLIC ${includes}/${layer})
    target_compile_options(kestrel_${layer} PRIVATE ${KESTREL_WARNINGS})
    target_link_libraries(kestrel_${layer} PRIVATE ${below})
    list(APPEND below kestrel_${layer})
  endforeach()
  set(KESTREL_ALL_LAYERS ${below} PARENT_SCOPE)
endfunction()
