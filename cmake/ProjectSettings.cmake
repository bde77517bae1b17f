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

# Gives `target` an include folder of its own that holds only `headers` (the library's own, named
# relative to `folder`, the library's folder relative to the project's root), as
# `folder/Header.h` forwarding to the real file. A library then sees the headers of the
# libraries it links and no others, not even those of another library in the same folder, so
# an include against the direction of the layers fails to build.
function(ventoria_expose_headers target folder)
  set(include_root ${PROJECT_BINARY_DIR}/include/${target})
  set(wanted)
  foreach(header IN LISTS ARGN)
    set(forwarder ${include_root}/${folder}/${header})
    list(APPEND wanted ${forwarder})
    file(CONFIGURE OUTPUT ${forwarder}
         CONTENT "#include \"${PROJECT_SOURCE_DIR}/${folder}/${header}\"\n" @ONLY)
  endforeach()
  # Forwarders of headers that were removed, renamed or moved would hide the mistake.
  file(GLOB_RECURSE existing ${include_root}/*.h)
  foreach(forwarder IN LISTS existing)
    if(NOT forwarder IN_LIST wanted)
      file(REMOVE ${forwarder})
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${include_root})
endfunction()

# Declares one static subsystem library of the application, made of the folder it is declared
# in. The headers among its sources are included as "folder/Header.h" by itself and by what
# links it.
#   ventoria_add_library(NAME SOURCES ... DEPENDS ...)
function(ventoria_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # The headers listed among the sources are the library's own; a generated one is not.
  set(headers ${ARG_SOURCES})
  list(FILTER headers INCLUDE REGEX "^[^/]*\\.h$")
  ventoria_expose_headers(${name} ${folder} ${headers})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  ventoria_target_defaults(${name})
endfunction()

# Declares one QtTest executable and registers it with CTest. Its fixtures are in DATA_DIR
# (default: the folder's data/).
#   ventoria_add_test(NAME SOURCES ... DEPENDS ... [DATA_DIR DIR])
function(ventoria_add_test name)
  cmake_parse_arguments(ARG "" "DATA_DIR" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_DATA_DIR)
    set(ARG_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/data)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VENTORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VENTORIA_TEST_DATA_DIR="${ARG_DATA_DIR}")
  ventoria_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
