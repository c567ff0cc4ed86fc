# Helpers shared by every folder's CMakeLists.txt.
#
# verdalune_library(<target> <alias>): a static library from the .cpp files of the current
# folder. Sources are picked up by glob (CONFIGURE_DEPENDS) so that adding a class to a
# subsystem folder needs no edit of a shared build file.
function(verdalune_library target alias)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources} ${headers})
    add_library(${alias} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/source)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target} PRIVATE Project::Warnings)
endfunction()

# Test code builds at -O1 with line tables only (the program keeps the build type's -O2 -g):
# optimising test bodies at -O2, their full debug information and parsing GoogleTest in every
# unit were most of a clean build's CPU time. A failing test's backtrace still has its lines.
set(VERDALUNE_TEST_OPTIMISATION "$<$<NOT:$<CONFIG:Debug>>:-O1;-g1>")

# ccache caches a unit built with a precompiled header only with this sloppiness.
function(verdalune_pch_launcher target)
    if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
            "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
endfunction()

# verdalune_test_pch(): the precompiled header every test executable shares: GoogleTest and the
# standard headers most tests include. Its flags must be the test units' own, or GCC passes the
# header over (-Winvalid-pch says so). SDL's compile flags define _REENTRANT, so the header and
# every test unit define it too, whether or not the test links SDL.
function(verdalune_test_pch)
    if(TARGET verdalune_test_pch)
        return()
    endif()
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/verdalune_test_pch.cpp CONTENT "// Builds the tests' precompiled header.\n")
    add_library(verdalune_test_pch OBJECT ${CMAKE_BINARY_DIR}/verdalune_test_pch.cpp)
    target_compile_features(verdalune_test_pch PRIVATE cxx_std_20)
    target_compile_options(verdalune_test_pch PRIVATE ${VERDALUNE_TEST_OPTIMISATION})
    target_link_libraries(verdalune_test_pch PRIVATE GTest::gtest Project::Warnings)
    target_compile_definitions(verdalune_test_pch PRIVATE _REENTRANT)
    target_precompile_headers(verdalune_test_pch PRIVATE
        <gtest/gtest.h> <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <optional>
        <string> <string_view> <thread> <vector>)
    verdalune_pch_launcher(verdalune_test_pch)
endfunction()

# Test units build in batches (one compiler run per batch of VERDALUNE_UNITY_BATCH files): most
# of a test unit's cost is the GoogleTest, standard and engine headers and the template code they
# make, which a batch pays for once. File-local names in the tests of one folder are therefore
# unique in that folder.
option(VERDALUNE_UNITY_TESTS "Build the test units of each test executable in batches" ON)
set(VERDALUNE_UNITY_BATCH 8 CACHE STRING "Test units per batch when VERDALUNE_UNITY_TESTS is on")

function(verdalune_unity target)
    if(VERDALUNE_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VERDALUNE_UNITY_BATCH})
        # A batch includes its units, so GCC takes a test fixture in a unit's anonymous namespace
        # for one in a header; within one batch that is what we want.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# verdalune_tests(<target> <libraries...>): one GoogleTest executable from the .cpp files of
# the current test folder, registered with ctest.
function(verdalune_tests target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Project::Warnings)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${target} PRIVATE ${VERDALUNE_TEST_OPTIMISATION})
    target_compile_definitions(${target} PRIVATE _REENTRANT)
    verdalune_test_pch()
    target_precompile_headers(${target} REUSE_FROM verdalune_test_pch)
    verdalune_pch_launcher(${target})
    verdalune_unity(${target})
    # A folder whose tests start the program (each with its own software renderer threads) sets
    # VERDALUNE_TEST_PROCESSORS, so that a parallel run starts only a few of them at once.
    set(processors 1)
    if(DEFINED VERDALUNE_TEST_PROCESSORS)
        set(processors ${VERDALUNE_TEST_PROCESSORS})
    endif()
    # A sanitizer's build runs several times slower and stretches the program tests' scripts
    # tenfold: there a test has the time scripts/sanitize gives it.
    set(timeout 120)
    if(VERDALUNE_SANITIZE STREQUAL "asan" OR VERDALUNE_SANITIZE STREQUAL "tsan")
        set(timeout 900)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} PROCESSORS ${processors})
endfunction()
