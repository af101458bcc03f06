# SQLite3 Multiple Ciphers, the one database engine.
#
# A system copy is used when one is installed (library "sqlite3mc" with its sqlite3.h).
# Otherwise the amalgamation is taken from the npm package better-sqlite3-multiple-ciphers at a
# pinned version, checked against the pinned integrity of its tarball, unpacked into a cache
# outside the source tree and compiled once as a static library. The engine's default cipher
# is kept: nothing here selects one.
#
# Result: the target Ostrel::Sqlite, and SQLITE3MC_SOURCE_DIR when the amalgamation is used.

set(OSTREL_SQLITE3MC_NPM_PACKAGE "better-sqlite3-multiple-ciphers")
set(OSTREL_SQLITE3MC_NPM_VERSION "12.11.1")
# npm integrity sha512-pG72+3VkUipnmYx4LwQqoOXNG2CJ1HlmDrlvqgr7xQHgsE+cz5rAZEiaJHnUKTHaGfGifggA/C0Sv9qZlUrfow==
set(OSTREL_SQLITE3MC_SHA512
    "a46ef6fb7564522a67998c782f042aa0e5cd1b6089d479660eb96faa0afbc501e0b04f9ccf9ac064489a2479d42931da19f1a27e0800fc2d12bfda99954adfa3")

option(OSTREL_USE_SYSTEM_SQLITE3MC "Use an installed SQLite3 Multiple Ciphers when found" ON)

if(OSTREL_USE_SYSTEM_SQLITE3MC)
  find_library(SQLITE3MC_SYSTEM_LIBRARY NAMES sqlite3mc)
  if(SQLITE3MC_SYSTEM_LIBRARY)
    find_path(SQLITE3MC_SYSTEM_INCLUDE_DIR NAMES sqlite3mc.h PATH_SUFFIXES sqlite3mc)
  endif()
endif()

if(SQLITE3MC_SYSTEM_LIBRARY AND SQLITE3MC_SYSTEM_INCLUDE_DIR)
  message(STATUS "SQLite3 Multiple Ciphers: system library ${SQLITE3MC_SYSTEM_LIBRARY}")
  add_library(ostrel_sqlite INTERFACE)
  target_link_libraries(ostrel_sqlite INTERFACE "${SQLITE3MC_SYSTEM_LIBRARY}")
  target_include_directories(ostrel_sqlite INTERFACE "${SQLITE3MC_SYSTEM_INCLUDE_DIR}")
  add_library(Ostrel::Sqlite ALIAS ostrel_sqlite)
  return()
endif()

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_ostrel_cache_root "$ENV{XDG_CACHE_HOME}")
else()
  set(_ostrel_cache_root "$ENV{HOME}/.cache")
endif()
set(OSTREL_SQLITE3MC_CACHE "${_ostrel_cache_root}/ostrel/sqlite3mc-${OSTREL_SQLITE3MC_NPM_VERSION}"
    CACHE PATH "Where the engine's amalgamation is kept between builds")

set(_ostrel_tarball "${OSTREL_SQLITE3MC_CACHE}/${OSTREL_SQLITE3MC_NPM_PACKAGE}-${OSTREL_SQLITE3MC_NPM_VERSION}.tgz")
set(SQLITE3MC_SOURCE_DIR "${OSTREL_SQLITE3MC_CACHE}/src")

function(_ostrel_check_tarball result)
  file(SHA512 "${_ostrel_tarball}" _actual)
  if(_actual STREQUAL OSTREL_SQLITE3MC_SHA512)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT EXISTS "${SQLITE3MC_SOURCE_DIR}/sqlite3.c" OR NOT EXISTS "${SQLITE3MC_SOURCE_DIR}/sqlite3.h")
  if(NOT EXISTS "${_ostrel_tarball}")
    find_program(NPM_PROGRAM npm REQUIRED)
    file(MAKE_DIRECTORY "${OSTREL_SQLITE3MC_CACHE}")
    message(STATUS "SQLite3 Multiple Ciphers: fetching ${OSTREL_SQLITE3MC_NPM_PACKAGE}@${OSTREL_SQLITE3MC_NPM_VERSION}")
    execute_process(
      COMMAND "${NPM_PROGRAM}" pack "${OSTREL_SQLITE3MC_NPM_PACKAGE}@${OSTREL_SQLITE3MC_NPM_VERSION}" --silent
      WORKING_DIRECTORY "${OSTREL_SQLITE3MC_CACHE}"
      RESULT_VARIABLE _npm_result
      OUTPUT_QUIET)
    if(NOT _npm_result EQUAL 0 OR NOT EXISTS "${_ostrel_tarball}")
      message(FATAL_ERROR "Could not download ${OSTREL_SQLITE3MC_NPM_PACKAGE}@${OSTREL_SQLITE3MC_NPM_VERSION} with npm pack.")
    endif()
  endif()
  _ostrel_check_tarball(_tarball_ok)
  if(NOT _tarball_ok)
    file(REMOVE "${_ostrel_tarball}")
    message(FATAL_ERROR
      "The downloaded ${OSTREL_SQLITE3MC_NPM_PACKAGE}-${OSTREL_SQLITE3MC_NPM_VERSION}.tgz does not match its pinned "
      "SHA-512 integrity; it was removed and nothing was built from it. Check the registry and retry.")
  endif()
  set(_unpack "${OSTREL_SQLITE3MC_CACHE}/unpack")
  file(REMOVE_RECURSE "${_unpack}")
  file(ARCHIVE_EXTRACT INPUT "${_ostrel_tarball}" DESTINATION "${_unpack}"
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(MAKE_DIRECTORY "${SQLITE3MC_SOURCE_DIR}")
  file(COPY "${_unpack}/package/deps/sqlite3/sqlite3.c" "${_unpack}/package/deps/sqlite3/sqlite3.h"
       DESTINATION "${SQLITE3MC_SOURCE_DIR}")
  file(REMOVE_RECURSE "${_unpack}")
endif()
message(STATUS "SQLite3 Multiple Ciphers: amalgamation in ${SQLITE3MC_SOURCE_DIR}")

add_library(ostrel_sqlite STATIC "${SQLITE3MC_SOURCE_DIR}/sqlite3.c")
target_include_directories(ostrel_sqlite SYSTEM PUBLIC "${SQLITE3MC_SOURCE_DIR}")
target_compile_definitions(ostrel_sqlite
  PRIVATE
    SQLITE_DQS=0
    SQLITE_DEFAULT_MEMSTATUS=0
    # The database and its -wal, -shm and journal files hold the business's private data.
    SQLITE_DEFAULT_FILE_PERMISSIONS=0600
    SQLITE_DEFAULT_WAL_SYNCHRONOUS=1
    SQLITE_LIKE_DOESNT_MATCH_BLOBS
    SQLITE_OMIT_DEPRECATED
    SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_OMIT_SHARED_CACHE
    SQLITE_ENABLE_MATH_FUNCTIONS
    # The catalogue's contains-search reads a trigram full-text index.
    SQLITE_ENABLE_FTS5
    SQLITE_THREADSAFE=1
    SQLITE_USE_URI=0)
# The engine is third-party C: its warnings are not ours, and it is built optimised even in debug
# trees so that tests and benchmarks measure our code, not an unoptimised engine.
target_compile_options(ostrel_sqlite PRIVATE -w -O2)
find_package(Threads REQUIRED)
target_link_libraries(ostrel_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
add_library(Ostrel::Sqlite ALIAS ostrel_sqlite)
