# Helpers every area uses, so that adding an area means adding a folder with a
# CMakeLists.txt and nothing else.

# Adds every CMakeLists.txt below DIR, without descending into a folder that has
# one (that folder decides about its own children).
function(quelt_discover dir)
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      if(EXISTS ${child}/CMakeLists.txt)
        add_subdirectory(${child})
      else()
        quelt_discover(${child})
      endif()
    endif()
  endforeach()
endfunction()

# quelt_add_library(NAME <target> LAYER <platform|engine|game|sdk>
#                   [SOURCES ...]   (default: every .cpp/.c below this folder)
#                   [DEPS ...]      (public link dependencies)
#                   [PRIVATE_DEPS ...])
function(quelt_add_library)
  cmake_parse_arguments(Q "" "NAME;LAYER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT Q_SOURCES)
    file(GLOB_RECURSE Q_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  add_library(${Q_NAME} ${Q_SOURCES})
  target_include_directories(${Q_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${Q_NAME} PUBLIC ${Q_DEPS} Threads::Threads)
  if(Q_PRIVATE_DEPS)
    target_link_libraries(${Q_NAME} PRIVATE ${Q_PRIVATE_DEPS})
  endif()
  if(Q_LAYER)
    target_link_libraries(${Q_LAYER} INTERFACE ${Q_NAME})
  endif()
endfunction()

# quelt_add_test(NAME <binary> [SOURCES ...] LIBS ...)
# One GoogleTest binary; its cases are registered with ctest one by one, each
# labelled with the binary's name (ctest -L test_runtime_jobs).
function(quelt_add_test)
  cmake_parse_arguments(Q "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT Q_SOURCES)
    file(GLOB_RECURSE Q_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${Q_NAME} ${Q_SOURCES})
  target_include_directories(${Q_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${Q_NAME} PRIVATE ${Q_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${Q_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${Q_NAME}
               ENVIRONMENT "QUELT_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUELT_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# quelt_add_bench(NAME <binary> [SOURCES ...] LIBS ...)
function(quelt_add_bench)
  cmake_parse_arguments(Q "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT Q_SOURCES)
    file(GLOB_RECURSE Q_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${Q_NAME} ${Q_SOURCES})
  target_include_directories(${Q_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${Q_NAME} PRIVATE ${Q_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
