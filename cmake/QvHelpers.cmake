# Helpers shared by every folder's CMakeLists.txt.

set(QV_SRC_DIR "${PROJECT_SOURCE_DIR}/src")
set(QV_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
get_filename_component(QV_SHARED_DATA_DIR "${PROJECT_SOURCE_DIR}/../shared/data" ABSOLUTE)
set(QV_RUNTIME_DIR "${PROJECT_BINARY_DIR}/bin")

# qv_library(<target> SOURCES ... [DEPS ...])
# One static library per folder; every library sees src/ as its include root.
function(qv_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(_compiled ${A_SOURCES})
  list(FILTER _compiled INCLUDE REGEX "\\.(cpp|cc|c)$")
  if(NOT _compiled)
    # A folder that so far holds only headers.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${QV_SRC_DIR}")
    if(A_DEPS)
      target_link_libraries(${target} INTERFACE ${A_DEPS})
    endif()
    return()
  endif()
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC "${QV_SRC_DIR}")
  if(A_DEPS)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  endif()
endfunction()

# qv_test(<target> SOURCES ... [DEPS ...])
# One GoogleTest executable per library; cases are registered with ctest
# when ctest runs, so the build does not execute test binaries.
function(qv_test target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE "${QV_SRC_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest qv_testmain)
  target_compile_definitions(${target} PRIVATE
    QV_TEST_DATA="${QV_TEST_DATA_DIR}"
    QV_SHARED_DATA="${QV_SHARED_DATA_DIR}"
    QV_BIN_DIR="${QV_RUNTIME_DIR}"
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# qv_program(<target> SOURCES ... [DEPS ...])
function(qv_program target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE "${QV_SRC_DIR}" "${PROJECT_SOURCE_DIR}/programs")
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QV_RUNTIME_DIR}")
endfunction()

# qv_bench(<target> SOURCES ... [DEPS ...]) -- Google Benchmark, never run by ctest.
function(qv_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  # The shared main fails the run when any benchmark ended in an error; a
  # bench with a main of its own returns qvbench::RunBenchmarks likewise.
  if(NOT TARGET qv_bench_main)
    add_library(qv_bench_main STATIC "${PROJECT_SOURCE_DIR}/bench/support/BenchMain.cpp")
    target_link_libraries(qv_bench_main PUBLIC benchmark::benchmark)
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE "${QV_SRC_DIR}")
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark qv_bench_main)
  target_compile_definitions(${target} PRIVATE QV_SHARED_DATA="${QV_SHARED_DATA_DIR}" QV_TEST_DATA="${QV_TEST_DATA_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()
