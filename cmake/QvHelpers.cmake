# Helpers shared by every folder's CMakeLists.txt.

set(QV_SRC_DIR "${PROJECT_SOURCE_DIR}/src")
set(QV_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
# The recorded data beside the tree; a build may name another folder. The
# tests that read it skip, saying why, when it is absent.
get_filename_component(_qv_shared_data "${PROJECT_SOURCE_DIR}/../shared/data" ABSOLUTE)
set(QV_SHARED_DATA_DIR "${_qv_shared_data}" CACHE PATH "The recorded data the tests read")
set(QV_RUNTIME_DIR "${PROJECT_BINARY_DIR}/bin")

# Precompiled headers: the Qt, standard-library and GoogleTest headers that
# nearly every file includes are compiled once per build folder, in two
# targets, and every library and test program reuses them. Two, because GCC
# refuses a precompiled header made with a Qt module the target does not
# link. Only with GCC: the fuzz build's clang
# compiles every file on its own, which also keeps each file's own includes
# honest.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_qv_pch_default ON)
else()
  set(_qv_pch_default OFF)
endif()
option(QV_PCH "Reuse precompiled Qt, standard-library and GoogleTest headers" ${_qv_pch_default})

set(QV_PCH_LIBRARY_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <optional> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QMap> <QMutex> <QMutexLocker> <QObject> <QRegularExpression> <QSet> <QString>
  <QStringList> <QTimer> <QVariant>)
# Every test program has the widgets through the test main; a library may
# have only the core, and a header compiled for more modules than a target
# links is refused. Never <QTest>: what it declares follows the Qt modules a
# program links, which differ between the test programs.
set(QV_PCH_TEST_HEADERS
  ${QV_PCH_LIBRARY_HEADERS}
  <QFont> <QFontMetrics> <QImage> <QPainter>
  <QApplication> <QLabel> <QLineEdit> <QWidget>
  <condition_variable> <thread>
  <QElapsedTimer> <QJsonArray> <QJsonDocument> <QJsonObject> <QProcess>
  <QStandardPaths> <QTemporaryDir>
  <gmock/gmock.h> <gtest/gtest.h>)

# A test program's own sources are built unoptimised with line tables only:
# they drive the libraries, which keep the build's flags, and at -O2 with
# full debug information they took two thirds of a cold build. Unoptimised,
# a test that reads freed memory fails rather than reading what was left
# there. Not where the build type's flags carry no -g (the sanitizer build
# keeps its own).
set(QV_TEST_CODE_FLAGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS_RELWITHDEBINFO MATCHES "(^| )-g( |$)")
  set(QV_TEST_CODE_FLAGS $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
endif()

if(QV_PCH)
  add_library(qv_pch_library STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/pch_library.cpp")
  target_link_libraries(qv_pch_library PRIVATE Qt6::Core)
  target_precompile_headers(qv_pch_library PRIVATE ${QV_PCH_LIBRARY_HEADERS})
  add_executable(qv_pch_test "${PROJECT_SOURCE_DIR}/cmake/pch/pch_test.cpp")
  target_link_libraries(qv_pch_test PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets GTest::gmock GTest::gtest)
  target_precompile_headers(qv_pch_test PRIVATE ${QV_PCH_TEST_HEADERS})
  target_compile_options(qv_pch_test PRIVATE ${QV_TEST_CODE_FLAGS})
endif()

# Unity builds: a target's sources are compiled a few to a file, so the
# precompiled header is loaded and the headers' inline code compiled once
# for the group rather than once a source. unity-groups.py groups only
# sources whose file-scope names and using-directives cannot meet (see
# there); without python3 and ctags every source compiles alone. The groups
# are sorted when cmake runs, as scripts/test does each time: after giving a
# source a new file-scope name, run cmake before building.
find_program(QV_CTAGS NAMES ctags-universal ctags)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(QV_CTAGS AND Python3_Interpreter_FOUND)
  set(_qv_unity_default ON)
else()
  set(_qv_unity_default OFF)
endif()
option(QV_UNITY "Compile each target's sources in groups that cannot clash" ${_qv_unity_default})
set(QV_UNITY_GROUP_SIZE 8 CACHE STRING "Most sources a unity group holds")

function(qv_unity target)
  if(QV_UNITY)
    set_property(GLOBAL APPEND PROPERTY QV_UNITY_TARGETS ${target})
  endif()
endfunction()

# Called once, after every folder: one pass over all the sources is
# quicker than one a target.
function(qv_unity_groups)
  get_property(_targets GLOBAL PROPERTY QV_UNITY_TARGETS)
  if(NOT _targets)
    return()
  endif()
  set(_listing "")
  foreach(_target IN LISTS _targets)
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    foreach(_src IN LISTS _sources)
      if(_src MATCHES "\\.(cpp|cc)$")
        get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_dir}")
        string(APPEND _listing "${_target}|${_abs}\n")
      endif()
    endforeach()
  endforeach()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/cmake/unity-groups.py")
  set(_file "${PROJECT_BINARY_DIR}/unity-sources.txt")
  file(WRITE "${_file}" "${_listing}")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/unity-groups.py" "${QV_CTAGS}"
      ${QV_UNITY_GROUP_SIZE} "${_file}" "${QV_SRC_DIR}" "${PROJECT_SOURCE_DIR}/tests"
    OUTPUT_VARIABLE _groups RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity-groups.py failed")
  endif()
  string(REPLACE "\n" ";" _groups "${_groups}")
  set(_grouped "")
  foreach(_line IN LISTS _groups)
    if(_line MATCHES "^([^|]+)[|]([0-9]+)[|](.+)$")
      set(_target "${CMAKE_MATCH_1}")
      set_source_files_properties("${CMAKE_MATCH_3}" TARGET_DIRECTORY ${_target}
        PROPERTIES UNITY_GROUP "${_target}_${CMAKE_MATCH_2}")
      list(APPEND _grouped ${_target})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _grouped)
  foreach(_target IN LISTS _grouped)
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A fixture in an anonymous namespace is no fault here: each group is
      # still one program's own file.
      target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# qv_use_pch(<target> library|test)
function(qv_use_pch target kind)
  if(QV_PCH)
    target_precompile_headers(${target} REUSE_FROM qv_pch_${kind})
  endif()
endfunction()

# qv_library(<target> SOURCES ... [DEPS ...] [NO_PCH])
# One static library per folder; every library sees src/ as its include root.
# NO_PCH: a library without Qt, which cannot include the Qt headers.
function(qv_library target)
  cmake_parse_arguments(A "NO_PCH" "" "SOURCES;DEPS" ${ARGN})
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
  if(NOT A_NO_PCH)
    qv_use_pch(${target} library)
  endif()
  qv_unity(${target})
  if(A_DEPS)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  endif()
endfunction()

# A build folder that runs only some test suites (the thread-sanitizer
# build of scripts/test) names them in QV_TEST_SUITES, a regular expression
# over suite names; a test program there compiles only the files of cases
# that hold a selected suite, and every file without cases (fixtures, fakes).
set(QV_TEST_SUITES "" CACHE STRING "Compile only the test files of these suites (a regular expression)")

function(qv_keep_selected_suites sources_var)
  set(_kept "")
  foreach(_src IN LISTS ${sources_var})
    get_filename_component(_abs "${_src}" ABSOLUTE)
    if(_abs MATCHES "\\.(cpp|cc)$")
      file(STRINGS "${_abs}" _cases REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?\\(")
      if(_cases)
        set(_hit FALSE)
        foreach(_case IN LISTS _cases)
          # A case whose suite is not on its line is kept rather than lost.
          if(NOT _case MATCHES "^[ \t]*[A-Z_]+\\([ \t]*([A-Za-z0-9_]+)[ \t]*,")
            set(_hit TRUE)
            break()
          endif()
          # A suite named by a macro (one file, two programs) is kept too.
          set(_suite "${CMAKE_MATCH_1}")
          if(_suite MATCHES "${QV_TEST_SUITES}" OR _suite MATCHES "^[A-Z0-9_]+$")
            set(_hit TRUE)
            break()
          endif()
        endforeach()
        if(NOT _hit)
          continue()
        endif()
      endif()
    endif()
    list(APPEND _kept "${_src}")
  endforeach()
  set(${sources_var} ${_kept} PARENT_SCOPE)
endfunction()

# qv_test(<target> SOURCES ... [DEPS ...])
# One GoogleTest executable per library; cases are registered with ctest
# when ctest runs, so the build does not execute test binaries.
function(qv_test target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(QV_TEST_SUITES)
    qv_keep_selected_suites(A_SOURCES)
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE "${QV_SRC_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest qv_testmain)
  qv_use_pch(${target} test)
  qv_unity(${target})
  target_compile_options(${target} PRIVATE ${QV_TEST_CODE_FLAGS})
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
