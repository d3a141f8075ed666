# Each folder is one library, and its headers are reachable only through the libraries that link
# it. A target's include root is a folder of the build tree that holds a single link named after
# the source folder's path (build/include/<target>/platform/graphics -> platform/graphics), so
# `#include "platform/graphics/TCanvas.h"` compiles exactly where pixelmoth_graphics is linked.
# The project root itself is never an include folder: an include across the layers in the wrong
# direction names a header that is not on the include path, and the build fails.

# pixelmoth_include_root(<target> [PUBLIC|PRIVATE|INTERFACE])
# Makes the current source folder reachable by its path from the project root.
function(pixelmoth_include_root target)
  set(scope PUBLIC)
  if(ARGC GREATER 1)
    set(scope ${ARGV1})
  endif()
  file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # Made anew at every configure, so that it follows a source folder that has moved.
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${prefix} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# pixelmoth_library(NAME <target> SOURCES <files...> [DEPENDS <targets...>])
# One folder, one static library, linked only to the layers below it.
function(pixelmoth_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  pixelmoth_include_root(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS})
endfunction()
