# Fuzz targets.
#
# A target is a harness (LLVMFuzzerTestOneInput, or a named entry function
# given with ENTRY) in a "Fuzz" folder under tests/, declared in that folder's
# CMakeLists.txt with quelt_add_fuzz_target. Beside the harness the folder
# holds, per target fuzz_<name>, "corpus/fuzz_<name>/" (seed inputs) and
# "regressions/fuzz_<name>/" (inputs that once found a fault): adding a
# regression case is dropping a file there.
#
# - QUELT_FUZZ=ON (clang, with QUELT_SANITIZE): every library is compiled
#   with libFuzzer's coverage instrumentation and each target links libFuzzer
#   (scripts/fuzz builds and runs them).
# - Otherwise each target links a plain driver that runs every input of its
#   two folders once; ctest runs that as "fuzz_replay.<name>", so the normal
#   sanitizer build replays every corpus and regression case.
option(QUELT_FUZZ "Build the fuzz targets with libFuzzer (clang), every library instrumented for coverage" OFF)

if(QUELT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUELT_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(QUELT_TSAN)
    message(FATAL_ERROR "QUELT_FUZZ and QUELT_TSAN cannot be combined")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link
    -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/cmake/FuzzUndefinedIgnore.txt)
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION=1)
endif()

set(QUELT_FUZZ_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/tests/Fuzz)

# quelt_add_fuzz_target(NAME <name> SOURCES ... LIBS ... [ENTRY <function>]
#                       [DEFINITIONS ...])
# Builds fuzz_<name>. ENTRY names the harness function
# `int f(const uint8_t*, size_t)` when the harness does not define
# LLVMFuzzerTestOneInput itself (so that it can also be linked into a test).
function(quelt_add_fuzz_target)
  cmake_parse_arguments(Q "" "NAME;ENTRY" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  set(target fuzz_${Q_NAME})
  add_executable(${target} ${Q_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${Q_LIBS})
  if(Q_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${Q_DEFINITIONS})
  endif()
  if(Q_ENTRY)
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/${target}_entry.cpp)
    file(CONFIGURE OUTPUT ${entry} @ONLY CONTENT [=[
#include <cstddef>
#include <cstdint>
int @Q_ENTRY@(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return @Q_ENTRY@(data, size); }
]=])
    target_sources(${target} PRIVATE ${entry})
  endif()
  if(QUELT_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${QUELT_FUZZ_SUPPORT_DIR}/ReplayMain.cpp)
    if(QUELT_BUILD_TESTS)
      add_test(NAME fuzz_replay.${Q_NAME}
        COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target} ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${target})
      set_tests_properties(fuzz_replay.${Q_NAME} PROPERTIES
        LABELS fuzz_replay TIMEOUT 120
        ENVIRONMENT "QUELT_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUELT_BINARY_DIR=${CMAKE_BINARY_DIR}")
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUELT_FUZZ_TARGETS ${target})
  # name, binary, seed corpus, regression cases: what scripts/fuzz runs.
  set_property(GLOBAL APPEND PROPERTY QUELT_FUZZ_MANIFEST
    "${Q_NAME} $<TARGET_FILE:${target}> ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target} ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${target}")
endfunction()

# Adds every tests/**/Fuzz folder that declares targets (a CMakeLists.txt),
# and the target "fuzz_targets" that builds them all.
function(quelt_discover_fuzz_targets dir)
  file(GLOB_RECURSE lists ${dir}/CMakeLists.txt)
  list(FILTER lists INCLUDE REGEX "/Fuzz/CMakeLists\\.txt$")
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(folder ${list} DIRECTORY)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${folder})
    add_subdirectory(${folder} ${CMAKE_BINARY_DIR}/fuzz/${relative})
  endforeach()
  get_property(targets GLOBAL PROPERTY QUELT_FUZZ_TARGETS)
  if(targets)
    add_custom_target(fuzz_targets DEPENDS ${targets})
    get_property(manifest GLOBAL PROPERTY QUELT_FUZZ_MANIFEST)
    list(JOIN manifest "\n" manifest)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/targets.txt CONTENT "${manifest}\n")
  endif()
endfunction()
