# The rooms of the program, each a folder and one static library, and which
# rooms each one stands on. A room sees the public headers of the rooms it
# uses (and of theirs), and nothing else: its public include directory holds
# a link to each of its public headers only, its own folder is seen by its own
# sources alone, and a room is linked only by the rooms above it. So an
# include that points upward, or at another room's private header, does not
# build. The machine has a second face, its host headers, which only the hosts
# link (kestrel_machine_host).
#
# kestrel_room(FOLDER [USES room...] [BUILT_ON room...] [SOURCES file...]
#              [GENERATED file...] [PRIVATE_HEADERS h...] [HOST_HEADERS h...]
#              [LIBRARIES target...])
#   USES: rooms the room's public headers or sources use; the rooms above it
#   see them too. BUILT_ON: rooms only its sources use, unseen above it;
#   SOURCES: the room's .cpp files (default: all of its folder); GENERATED:
#   sources the build makes for it (full paths);
#   PRIVATE_HEADERS: headers for the room's own sources only;
#   HOST_HEADERS: headers for the hosts only (kestrel_<room>_host);
#   every other header of the folder is public.
# The targets are kestrel_<folder with / as _>: host/files is kestrel_host_files.

function(kestrel_room folder)
  cmake_parse_arguments(ROOM "" "" "USES;BUILT_ON;SOURCES;GENERATED;PRIVATE_HEADERS;HOST_HEADERS;LIBRARIES" ${ARGN})
  string(REPLACE "/" "_" id ${folder})
  set(source ${KESTREL_ROOT}/${folder})
  set(base ${CMAKE_BINARY_DIR}/rooms/${id})
  file(REMOVE_RECURSE ${base})
  get_filename_component(parent ${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${base}/own/${parent} ${base}/public/${folder} ${base}/host/${folder})
  file(CREATE_LINK ${source} ${base}/own/${folder} SYMBOLIC)
  file(GLOB headers RELATIVE ${source} CONFIGURE_DEPENDS ${source}/*.h)
  foreach(header ${headers})
    if(header IN_LIST ROOM_PRIVATE_HEADERS)
      continue()
    elseif(header IN_LIST ROOM_HOST_HEADERS)
      file(CREATE_LINK ${source}/${header} ${base}/host/${folder}/${header} SYMBOLIC)
    else()
      file(CREATE_LINK ${source}/${header} ${base}/public/${folder}/${header} SYMBOLIC)
    endif()
  endforeach()
  if(ROOM_SOURCES)
    list(TRANSFORM ROOM_SOURCES PREPEND ${source}/)
  else()
    file(GLOB ROOM_SOURCES CONFIGURE_DEPENDS ${source}/*.cpp)
  endif()
  set(uses ${ROOM_USES})
  list(TRANSFORM uses REPLACE "/" "_")
  list(TRANSFORM uses PREPEND kestrel_)
  set(builtOn ${ROOM_BUILT_ON})
  list(TRANSFORM builtOn REPLACE "/" "_")
  list(TRANSFORM builtOn PREPEND kestrel_)
  add_library(kestrel_${id} STATIC ${ROOM_SOURCES} ${ROOM_GENERATED})
  target_include_directories(kestrel_${id} PRIVATE ${base}/own PUBLIC ${base}/public)
  target_compile_options(kestrel_${id} PRIVATE ${KESTREL_WARNINGS})
  target_link_libraries(kestrel_${id} PUBLIC ${uses} PRIVATE ${builtOn} ${ROOM_LIBRARIES})
  if(ROOM_HOST_HEADERS)
    add_library(kestrel_${id}_host INTERFACE)
    target_include_directories(kestrel_${id}_host INTERFACE ${base}/host)
    target_link_libraries(kestrel_${id}_host INTERFACE kestrel_${id})
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTREL_ROOMS ${folder})
endfunction()

# Every room of the game and of the machine, and the hosts a build chooses:
# HOST is sdl (the desktop), web (the browser) or none (headless only). The
# PNG writer is libpng's natively and a small one of our own in the browser.
# Defines kestrel_everything: all rooms but the chosen host and the start,
# with every header in reach, for the tests, tools and benchmarks.
function(kestrel_add_rooms root host)
  set(KESTREL_ROOT ${root})
  if(EMSCRIPTEN)
    set(png png_stored.cpp)
  else()
    set(png png.cpp)
    set(png_library PkgConfig::PNG)
  endif()

  # The host's file system and the machine.
  kestrel_room(host/files SOURCES safe_file.cpp user_files.cpp png_file.cpp ${png} LIBRARIES ${png_library})
  kestrel_room(machine BUILT_ON host/files
    HOST_HEADERS host.h input_stream.h gameport.h pc_keys.h realtime.h screenshot.h pause.h data_overlay.h
                 bios_font.h narration.h
    PRIVATE_HEADERS internal.h pause_machine.h)
  kestrel_room(audio USES machine_host host/files)

  # The game, lowest first: each room names every room its files include.
  kestrel_room(core)
  kestrel_room(clock USES core machine)
  kestrel_room(graphics USES core machine)
  kestrel_room(input USES core machine clock graphics)
  kestrel_room(sound USES core machine clock input)
  kestrel_room(dialog USES core machine clock graphics input sound)
  kestrel_room(port USES core machine clock graphics input sound dialog)
  kestrel_room(battle USES core machine clock graphics input sound dialog
    PRIVATE_HEADERS enemy.h tick.h sound_cues.h)
  kestrel_room(world USES core machine graphics input sound dialog port battle)
  kestrel_room(app USES core machine clock graphics input dialog port world BUILT_ON host/files
    SOURCES kestrel.cpp screenmode.cpp scores.cpp state_dump.cpp)

  # The help the hosts show over the game (F1): it reads the game's state and
  # draws with its fonts; only the entry installs it, and no room of the game
  # sees it.
  include(${root}/cmake/help_texts.cmake)
  kestrel_help_texts(${root} helpTexts)
  kestrel_room(help USES core machine_host clock graphics input battle GENERATED ${helpTexts}
    PRIVATE_HEADERS game_view.h help_texts.h pages.h paint.h sheets.h)

  # The hosts that drive the machine.
  kestrel_room(host/headless USES machine_host audio host/files PRIVATE_HEADERS script.h narration_log.h)
  kestrel_room(host/recording USES machine_host audio host/files)
  set(start_uses host/headless host/recording)
  if(host STREQUAL "sdl")
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
    pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)  # the settings file's format
    kestrel_room(host/sdl USES machine_host audio host/files PRIVATE_HEADERS parts.h
      LIBRARIES PkgConfig::SDL2 PkgConfig::INIH)
    # Under X the game hears of a lost display itself (SDL loads Xlib at run
    # time; the same library is shared).
    pkg_check_modules(X11 IMPORTED_TARGET x11)
    if(X11_FOUND)
      target_compile_definitions(kestrel_host_sdl PRIVATE KESTREL_HAVE_X11=1)
      target_link_libraries(kestrel_host_sdl PRIVATE PkgConfig::X11)
    endif()
    list(APPEND start_uses host/sdl)
  elseif(host STREQUAL "web")
    kestrel_room(host/web USES machine_host audio)
    list(APPEND start_uses host/web)
  endif()
  kestrel_room(host/start USES ${start_uses} host/files)
  if(host STREQUAL "sdl")
    target_compile_definitions(kestrel_host_start PRIVATE KESTREL_HAVE_SDL=1)
  elseif(host STREQUAL "web")
    target_compile_definitions(kestrel_host_start PRIVATE KESTREL_HAVE_WEB=1)
  endif()

  add_library(kestrel_everything INTERFACE)
  target_include_directories(kestrel_everything INTERFACE ${root})
  target_link_libraries(kestrel_everything INTERFACE kestrel_app kestrel_help kestrel_host_headless kestrel_host_recording)
endfunction()
