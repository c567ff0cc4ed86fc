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

# verdalune_tests(<target> <libraries...>): one GoogleTest executable from the .cpp files of
# the current test folder, registered with ctest.
function(verdalune_tests target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Project::Warnings)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
