# Build helpers shared by every area.

include(GoogleTest)

# Warnings applied to the project's own code.
function(ostrel_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(OSTREL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The one precompiled header of the application's areas, built by a small target of its own and
# reused by every area (same compiler flags, Qt and JSON usage requirements).
function(ostrel_add_precompiled_header)
  add_library(ostrel_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/ostrel_pch.cpp")
  target_link_libraries(ostrel_pch PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Concurrent nlohmann_json::nlohmann_json)
  ostrel_apply_warnings(ostrel_pch)
  target_precompile_headers(ostrel_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/ostrel_pch.h")
endfunction()

# ostrel_describe_area(<area> TARGET <target> SOURCES <files...> [DEPENDS <areas...>])
# Records an area for the layering check: its name (its folder under src/, e.g. "features/sales"),
# the files it owns and the areas whose headers it may include. Called by ostrel_add_area, and
# directly for a program that is a target of its own (the runner).
function(ostrel_describe_area area)
  cmake_parse_arguments(ARG "" "TARGET" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrel_describe_area(${area}): unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(files "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND files "\"${path}\"")
  endforeach()
  set(depends "")
  foreach(dependency IN LISTS ARG_DEPENDS)
    list(APPEND depends "\"${dependency}\"")
  endforeach()
  list(JOIN files ", " files)
  list(JOIN depends ", " depends)
  set_property(GLOBAL APPEND PROPERTY OSTREL_AREA_MANIFEST
    "{\"area\": \"${area}\", \"target\": \"${ARG_TARGET}\", \"sources\": [${files}], \"depends\": [${depends}]}")
endfunction()

# ostrel_add_area(<area> [STATIC] [TARGET <name>] SOURCES <files...> [DEPENDS <areas...>] [LIBRARIES <targets...>])
# One area of the application: an object library (target ostrel_<area with _ for />) compiled
# with the project's warnings, include paths and Qt, and linked into `app` by src/CMakeLists.txt.
# DEPENDS names the areas it may include (checked by the layering test); LIBRARIES the outside
# libraries it uses itself. STATIC makes a plain static library instead, outside `app` and
# without Qt (the schema declarations that the table generator links at build time).
function(ostrel_add_area area)
  cmake_parse_arguments(ARG "STATIC" "TARGET" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrel_add_area(${area}): unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "ostrel_add_area(${area}): SOURCES is required")
  endif()
  if(ARG_TARGET)
    set(target "${ARG_TARGET}")
  else()
    string(REPLACE "/" "_" target "ostrel_${area}")
  endif()

  if(ARG_STATIC)
    add_library(${target} STATIC ${ARG_SOURCES})
  else()
    add_library(${target} OBJECT ${ARG_SOURCES})
    # moc waits only for the generated table headers, not for the libraries the area links (the
    # engine amalgamation alone takes a minute to compile).
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
    target_link_libraries(${target} PUBLIC
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Concurrent nlohmann_json::nlohmann_json)
    # The generated table headers must exist before anything that may include them compiles.
    if(NOT area STREQUAL "core/database")
      add_dependencies(${target} ostrel_generated_tables)
      set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ostrel_generated_tables)
    endif()
    target_precompile_headers(${target} REUSE_FROM ostrel_pch)
    set_property(GLOBAL APPEND PROPERTY OSTREL_APP_AREAS ${target})
  endif()
  ostrel_apply_warnings(${target})
  target_include_directories(${target} PUBLIC "${OSTREL_SOURCE_ROOT}" "${OSTREL_GENERATED_DIR}")
  if(ARG_LIBRARIES)
    target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES})
  endif()
  ostrel_describe_area(${area} TARGET ${target} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS})
endfunction()

# ostrel_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>])
# One test executable per area, linked to the application library and the shared test support,
# its cases registered with CTest under the offscreen platform.
function(ostrel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrel_add_test(${name}): unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "ostrel_add_test(${name}): SOURCES is required")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  ostrel_apply_warnings(${name})
  target_link_libraries(${name} PRIVATE ostrel_test_support app ${ARG_LIBRARIES})
  # The shared precompiled header brings GoogleTest and the printers of Qt values.
  target_precompile_headers(${name} REUSE_FROM ostrel_test_pch)
  # CTest sees each case, so that `ctest -j` spreads them over the cores; each case runs in a
  # process of its own with its fixture. The list is read when the tests run, not at build time.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${name}."
    EXTRA_ARGS --gtest_color=no
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
