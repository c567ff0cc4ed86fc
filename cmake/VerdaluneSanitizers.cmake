# Instrumented builds, each in a build folder of its own (scripts/sanitize, scripts/fuzz):
#
#   VERDALUNE_SANITIZE=asan   AddressSanitizer and UndefinedBehaviorSanitizer
#   VERDALUNE_SANITIZE=tsan   ThreadSanitizer
#   VERDALUNE_SANITIZE=fuzz   clang only: libFuzzer coverage with ASan and UBSan; adds the
#                             fuzz_<target> executables of tests/fuzz
#
# Every finding ends the process (no recovery), so a test or a fuzz run cannot pass over one.
set(VERDALUNE_SANITIZE "" CACHE STRING "Instrumented build: asan, tsan, fuzz or empty")
set_property(CACHE VERDALUNE_SANITIZE PROPERTY STRINGS "" asan tsan fuzz)

set(VERDALUNE_FUZZ OFF)
if(VERDALUNE_SANITIZE STREQUAL "asan")
    # float-cast-overflow: g++ leaves it out of "undefined"; hostile numbers reach such casts.
    # No vptr check: it needs the type information of the engine object, which the engine core
    # emits, and the tests of the layers below do not link the core.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr
                        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(VERDALUNE_SANITIZE STREQUAL "tsan")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(VERDALUNE_SANITIZE STREQUAL "fuzz")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VERDALUNE_SANITIZE=fuzz needs clang (libFuzzer): configure with CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    set(VERDALUNE_FUZZ ON)
elseif(NOT VERDALUNE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VERDALUNE_SANITIZE must be asan, tsan, fuzz or empty, not ${VERDALUNE_SANITIZE}")
endif()
