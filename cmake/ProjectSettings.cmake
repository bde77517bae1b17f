# Compiler settings shared by every target of our own.

set(VENTORIA_WARNING_FLAGS -Wall -Wextra -Wpedantic -Werror)

if(VENTORIA_SANITIZE)
  set(VENTORIA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
                               -fno-sanitize-recover=undefined)
  add_compile_options(${VENTORIA_SANITIZER_FLAGS})
  add_link_options(${VENTORIA_SANITIZER_FLAGS})
endif()

# Applies the project's warning flags to one of our targets.
function(ventoria_target_defaults target)
  target_compile_options(${target} PRIVATE ${VENTORIA_WARNING_FLAGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
                                               QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING)
endfunction()

# Declares one static subsystem library of the application.
#   ventoria_add_library(NAME SOURCES ... DEPENDS ...)
function(ventoria_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  ventoria_target_defaults(${name})
endfunction()

# Declares one QtTest executable and registers it with CTest.
#   ventoria_add_test(NAME SOURCES ... DEPENDS ...)
function(ventoria_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VENTORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VENTORIA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VENTORIA_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  ventoria_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
