# Client code for a Wayland protocol, generated with wayland-scanner from an XML file of ours.
find_program(WAYLAND_SCANNER wayland-scanner)

# Adds the generated header and code of `xml` to `target`; the header is found by the name
# <protocol file name>-client-protocol.h.
function(pixelmoth_add_wayland_protocol target xml)
  if(NOT WAYLAND_SCANNER)
    message(FATAL_ERROR "wayland-scanner (Debian libwayland-bin) is needed to build the Wayland capture")
  endif()
  get_filename_component(name ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
