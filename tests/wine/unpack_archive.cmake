# Unpacks the Windows archive as a user would and checks what it holds: one folder named after the
# archive with the program, the licence, the notice and a read-me naming the version; the texts
# with Windows line ends, the licence the project's own.
# Usage: cmake -DARCHIVE=ZIP -DDESTINATION=DIR -DVERSION=X.Y.Z.W -DSOURCE_ROOT=DIR -P unpack_archive.cmake
file(REMOVE_RECURSE ${DESTINATION})
file(MAKE_DIRECTORY ${DESTINATION})
file(ARCHIVE_EXTRACT INPUT ${ARCHIVE} DESTINATION ${DESTINATION})

set(folder pixelmoth-${VERSION}-win64)
file(GLOB_RECURSE found RELATIVE ${DESTINATION} ${DESTINATION}/*)
list(SORT found)
set(expected ${folder}/LICENSE.txt ${folder}/NOTICE.txt ${folder}/README.txt ${folder}/pixelmoth.exe)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "the archive holds [${found}], expected [${expected}]")
endif()

file(READ ${DESTINATION}/${folder}/pixelmoth.exe signature LIMIT 2 HEX)
if(NOT signature STREQUAL "4d5a")  # "MZ"
  message(FATAL_ERROR "pixelmoth.exe is no Windows program")
endif()
file(READ ${DESTINATION}/${folder}/README.txt readme)
if(NOT readme MATCHES "Pixelmoth ${VERSION}")
  message(FATAL_ERROR "README.txt does not name version ${VERSION}")
endif()
# file(READ) drops carriage returns, so line ends are counted in the bytes (plain ASCII texts:
# "0d0a" and "0a" can only stand at byte boundaries).
foreach(text LICENSE NOTICE)
  set(shipped ${DESTINATION}/${folder}/${text}.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol ${shipped} ${SOURCE_ROOT}/${text}
                  RESULT_VARIABLE differs)
  file(READ ${shipped} bytes HEX)
  string(REGEX MATCHALL "0d0a" crlf "${bytes}")
  string(REGEX MATCHALL "0a" lf "${bytes}")
  list(LENGTH crlf crlf_count)
  list(LENGTH lf lf_count)
  if(differs OR crlf_count EQUAL 0 OR NOT crlf_count EQUAL lf_count)
    message(FATAL_ERROR "${text}.txt is not the project's ${text} with Windows line ends")
  endif()
endforeach()
message(STATUS "${ARCHIVE}: ${found}")
