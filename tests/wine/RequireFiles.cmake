# Fails with HINT unless every file of FILES exists: the wine tests need the cross build made first.
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing; build it first with ${HINT}")
  endif()
  message(STATUS "found ${file}")
endforeach()
