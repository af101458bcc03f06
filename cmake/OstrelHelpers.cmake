# Build helpers shared by every area.

# Warnings applied to the project's own code.
function(ostrel_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# ostrel_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>])
# One test executable per area, linked to the application library and the shared test support,
# registered with CTest under the offscreen platform.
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
  target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h")
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 600)
endfunction()
