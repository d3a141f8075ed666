# Usage: cmake -DVERSION=X.Y.Z.W -DSOURCE_ROOT=DIR -DAPP_ID=ID -P versions_agree.cmake
set(failures)

file(STRINGS ${SOURCE_ROOT}/debian/changelog changelog LIMIT_COUNT 1)
if(NOT changelog MATCHES "^pixelmoth \\(([^)]*)\\)")
  list(APPEND failures "debian/changelog: no entry at the top")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND failures "debian/changelog: newest entry ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()

file(READ ${SOURCE_ROOT}/data/${APP_ID}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]*)\" date=\"([0-9-]*)\"")
  list(APPEND failures "metainfo: no release")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND failures "metainfo: newest release ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "changelog and metainfo name version ${VERSION}")
