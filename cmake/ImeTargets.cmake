# Helpers shared by the folders' CMakeLists.

# ime_use_headers_of(<target> <owner>)
# Compiles the target's C++ files with the precompiled header made for <owner> (which may be the
# target itself). ccache caches such a compile only when told that the header's macros and time
# stamps may be left out of what it compares; without that each one would be compiled again in
# every build folder.
function(ime_use_headers_of target owner)
  if(NOT target STREQUAL owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
  endif()
endfunction()

# ime_use_test_headers(<target>)
# Compiles the target's C++ files with the test files' precompiled header (tests/CMakeLists.txt).
function(ime_use_test_headers target)
  ime_use_headers_of(${target} test_headers)
endfunction()

# ime_add_test(<name> SOURCES <files...> LIBS <targets...> [SHARDS <n>] [PROPERTIES <name> <value>...])
# One GoogleTest executable, run by CTest as one test, with the given test properties
# (RESOURCE_LOCK for tests that must not run beside each other). An executable whose tests take
# long runs as n CTest tests <name>.0 .. <name>.n-1, each of which runs every n-th of its tests
# (GoogleTest's sharding), so that they share the cores. One process for a whole executable
# costs a fraction of one process for each of its tests: a process instrumented by the sanitizers
# takes longer to start and end than most of the tests take to run.
function(ime_add_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  # A test file in C checks that headers compile as C, with nothing before them: it is compiled
  # apart from the C++ files, which share a precompiled header (tests/CMakeLists.txt).
  set(c_sources ${ARG_SOURCES})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  list(FILTER ARG_SOURCES EXCLUDE REGEX "\\.c$")
  add_executable(${name} ${ARG_SOURCES})
  if(c_sources)
    add_library(${name}_c OBJECT ${c_sources})
    target_link_libraries(${name}_c PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_c PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${name}_c)
  endif()
  # A test's files are compiled sixteen at a time in one batch, so that the headers they share are
  # read once. The batch shares one anonymous namespace: a test file that keeps a name of its own
  # which another file of the test defines too puts it in a namespace named after the file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  ime_use_test_headers(${name})
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_PROPERTIES)
      set_tests_properties(${name} PROPERTIES ${ARG_PROPERTIES})
    endif()
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.${shard} COMMAND ${name})
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}" ${ARG_PROPERTIES})
  endforeach()
endfunction()

# ime_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# With IME_FUZZ (clang) a libFuzzer binary; in every test build a replay test that runs the
# checked-in seed corpus fuzz/corpus/<name>/ through the same entry point, so a crash once found
# stays fixed.
function(ime_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(IME_FUZZ)
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
  add_executable(${name}_replay ${ARG_SOURCES})
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} fuzz_replay_main)
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${corpus})
endfunction()

# ime_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(ime_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main Threads::Threads)
endfunction()
