# Shared build rules for every target of ours.

add_compile_options(-ffp-contract=off)  # the colour ramps rely on exact single-precision arithmetic
add_compile_definitions(
    TAVIK_VERSION="${PROJECT_VERSION}"
    TAVIK_RESOURCE_ROOT="${CMAKE_SOURCE_DIR}/Resources"
    TAVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TAVIK_BINARY_DIR="${CMAKE_BINARY_DIR}")

if(TAVIK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    # GCC's flow analysis under ASan reports uninitialised reads inside the
    # standard library (std::regex, std::function) that the plain build proves absent.
    add_compile_options(-Wno-maybe-uninitialized)
    add_link_options(-fsanitize=address,undefined)
elseif(TAVIK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TAVIK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TAVIK_SANITIZE must be address, thread or empty")
endif()

# The fuzz build instruments everything for libFuzzer's coverage and checks it with
# ASan and UBSan; only the fuzz targets link the fuzzer's own main.
if(TAVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TAVIK_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Linking the test executables is a good part of a tree's build; lld links each in about half
# the time of the default linker. Without lld the default one serves.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAVIK_HAS_LLD)
if(TAVIK_HAS_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# TAVIK_UNITY compiles each library's sources in batches, one compiler run a batch: the headers
# they share are read once a batch rather than once a source. A full build of a tree (what CI
# does) takes well under half the library compile time; an edit recompiles its whole batch, so
# it is off for a tree one works in.
option(TAVIK_UNITY "Compile the libraries in batches of sources" OFF)

# Libraries the executable links, in the order the subsystem folders add them.
set(TAVIK_APP_LIBRARIES "" CACHE INTERNAL "")

function(tavik_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# tavik_add_library(NAME name [DEPS libs...])
# A static library from every .cpp under the calling folder. The include root
# is the folder's parent, so sources include "core/AppState.h".
function(tavik_add_library)
    cmake_parse_arguments(ARG "" "NAME;INCLUDE_ROOT" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${ARG_NAME} STATIC ${sources})
    tavik_target_warnings(${ARG_NAME})
    if(TAVIK_UNITY)
        set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    if(NOT ARG_INCLUDE_ROOT)
        get_filename_component(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    endif()
    target_include_directories(${ARG_NAME} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    set(TAVIK_APP_LIBRARIES ${TAVIK_APP_LIBRARIES} ${ARG_NAME} CACHE INTERNAL "")
endfunction()

# A test's own source is compiled at -O1 in an optimised tree: it takes about two thirds of
# the compile time of -O2, where the tests' sources are four fifths of a tree's build, and
# what a test checks is compiled with the tree's own flags in the libraries. A debug tree
# keeps its tests unoptimised for the debugger. A sanitizer tree (whose libraries are built at
# -O1 for speed under the checks) compiles the tests' own sources at -Og: instrumented, a test
# object took 17 s at -O1 and 12 s at -Og or -O0, and a test whose own loops do the work ran
# 19 s at -Og, 16 s at -O1 and 76 s at -O0. The code under test keeps the libraries' flags.
# The precompiled headers follow the same flag, or no test could read them.
function(tavik_test_optimisation target)
    if(TAVIK_SANITIZE STREQUAL "")
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    else()
        target_compile_options(${target} PRIVATE -Og)
    endif()
endfunction()

# The test framework and the standard headers most tests include, compiled once per tree
# and read by every test executable: parsing them took about a fifth of each test's
# compile. A test whose flags differ from these (a define the headers depend on) makes the
# compiler skip the precompiled file and read the headers as usual.
function(tavik_test_headers)
    if(TARGET tavik_test_headers)
        return()
    endif()
    add_library(tavik_test_headers OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    tavik_target_warnings(tavik_test_headers)
    tavik_test_optimisation(tavik_test_headers)
    target_link_libraries(tavik_test_headers PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(tavik_test_headers PRIVATE
        <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring>
        <functional> <map> <memory> <mutex> <string> <thread> <vector>)
endfunction()

# tavik_add_tests(LIBS libs... [LABELS labels...])
# One test executable per *Test.cpp in the calling folder. A file whose name
# ends in ThreadsTest.cpp is also labelled "threads": the TSan build runs those.
function(tavik_add_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" folder "${folder}")
    tavik_test_headers()
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        set(target ${folder}_${name})
        add_executable(${target} ${src})
        tavik_target_warnings(${target})
        tavik_test_optimisation(${target})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
        target_precompile_headers(${target} REUSE_FROM tavik_test_headers)
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        add_test(NAME ${target} COMMAND ${target})
        set(labels ${folder} ${ARG_LABELS})
        if(name MATCHES "ThreadsTest$")
            list(APPEND labels threads)
        endif()
        # A test that skipped itself (GTEST_SKIP, e.g. no display) did not run: ctest
        # reports it as skipped, never as passed.
        # PROCESSORS 2: scripts/test runs twice as many tests at once as there are cores, for
        # the end-to-end tests, which spend most of their time waiting on the program's frames;
        # these tests keep running one a core.
        set_tests_properties(${target} PROPERTIES LABELS "${labels}" TIMEOUT 600 PROCESSORS 2
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endforeach()
endfunction()

# tavik_add_benchmarks(LIBS libs...)
# One Google Benchmark executable per *Bench.cpp in the calling folder. The figures are
# taken from the plain build; a sanitizer build builds a benchmark only when asked to by name.
function(tavik_add_benchmarks)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
    foreach(src IN LISTS benches)
        get_filename_component(name ${src} NAME_WE)
        if(TAVIK_SANITIZE STREQUAL "")
            add_executable(bench_${name} ${src})
        else()
            add_executable(bench_${name} EXCLUDE_FROM_ALL ${src})
        endif()
        tavik_target_warnings(bench_${name})
        target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
        target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
    endforeach()
endfunction()
