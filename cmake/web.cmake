# The browser build: the same game sources compiled with emscripten to WebAssembly,
# with WebGL 2 through SDL's GLES 3 context. The libraries come from a sysroot that
# tools/web/build-sysroot makes once (TALLOS_WEB_SYSROOT); FFmpeg and the Linux network
# probe stay on the desktop, platform/web/ holds what the browser does instead.

set(TALLOS_WEB_SYSROOT "" CACHE PATH "Sysroot of the browser libraries (tools/web/build-sysroot)")
if(NOT EXISTS "${TALLOS_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser sysroot at '${TALLOS_WEB_SYSROOT}': run tools/web-build")
endif()

# Debian's header-only JSON and GLM, without the rest of /usr/include.
set(web_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(lib nlohmann glm)
  if(NOT EXISTS ${web_headers}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${web_headers}/${lib} SYMBOLIC)
  endif()
endforeach()

set(TALLOS_WARNINGS -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine)
# The browser's own exception handling is smaller and faster than emscripten's emulation
# of it in JavaScript.
set(TALLOS_WEB_EXCEPTIONS "-fwasm-exceptions" CACHE STRING "How the browser program throws")
add_compile_options(${TALLOS_WEB_EXCEPTIONS})
add_link_options(${TALLOS_WEB_EXCEPTIONS})
# Optimised for speed: -Os and -Oz (with binaryen's wasm-opt at the link, as here) make
# the program a tenth smaller gzipped but took about half as long again per game frame
# in headless Chromium; the browser's own exceptions above already make it smaller.
set(TALLOS_WEB_OPTIMIZE "-O3" CACHE STRING "Optimisation flag of the browser program")
set(CMAKE_CXX_FLAGS_RELEASE "${TALLOS_WEB_OPTIMIZE} -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "${TALLOS_WEB_OPTIMIZE} -DNDEBUG")
add_link_options(${TALLOS_WEB_OPTIMIZE})

function(tallos_web_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  list(FILTER sources EXCLUDE REGEX ".*_vorbisfile\\.cpp$")  # stb_vorbis decodes instead
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(${name} SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/cmake/web/include
                             ${web_headers} ${TALLOS_WEB_SYSROOT}/include/SDL2
                             ${TALLOS_WEB_SYSROOT}/include)
  target_compile_options(${name} PRIVATE ${TALLOS_WARNINGS})
  target_compile_definitions(${name} PUBLIC GLM_ENABLE_EXPERIMENTAL
                                            TALLOS_SOURCE_DIR="/"
                                            TALLOS_VERSION="${PROJECT_VERSION}")
endfunction()

tallos_web_library(tallos_engine engine)
tallos_web_library(tallos_platform platform/sdl platform/headless platform/web)
tallos_web_library(tallos_game common gameplay character media frontend shell)

add_executable(tallos platform/web/main.cpp)
target_compile_options(tallos PRIVATE ${TALLOS_WARNINGS})
target_link_libraries(tallos PRIVATE tallos_game tallos_platform tallos_engine)
# By full path: emcc reads -lSDL2 and its kin as requests for its downloading ports.
foreach(lib SDL2_mixer SDL2_ttf SDL2_image harfbuzz freetype SDL2)
  target_link_libraries(tallos PRIVATE ${TALLOS_WEB_SYSROOT}/lib/lib${lib}.a)
endforeach()
target_link_options(tallos PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  # From a file: the names start with $, which the generators would escape.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library_funcs.json
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','addRunDependency','removeRunDependency']"
  -sMODULARIZE=0)
# Split in two by tools/web-build: what the first frames run, and the rest, fetched after.
# The link writes the whole program (tallos.wasm.orig) and a copy that records which
# functions run (tallos.wasm).
option(TALLOS_WEB_SPLIT "Link the browser program for splitting" ON)
if(TALLOS_WEB_SPLIT)
  target_link_options(tallos PRIVATE -sSPLIT_MODULE=1)
endif()
set_target_properties(tallos PROPERTIES SUFFIX ".js")
