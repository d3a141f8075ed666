# pixelmoth_library(NAME <target> SOURCES <files...> [DEPENDS <targets...>])
# One folder, one static library, linked only to the layers below it.
function(pixelmoth_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS})
endfunction()
