# test_runner_audio: the basic cartridge's sound through the frame sound
# hand-off, the audio bridge and SDL's disk audio driver (its own program:
# it defines the homebrew game record of the basic cartridge).
file(GLOB runner_audio_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/runner_audio/*.cpp)
if(runner_audio_srcs)
  add_executable(test_runner_audio ${runner_audio_srcs})
  target_link_libraries(test_runner_audio PRIVATE qd2_runner_lib GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(test_runner_audio PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
                                                       ${QD2_CART_INCLUDE_DIR})
  add_dependencies(test_runner_audio cart_basic)
  gtest_discover_tests(test_runner_audio WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       TEST_FILTER ${QD2_GTEST_DISCOVER_FILTER} NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endif()

# The process tests run qd2-test (the runner with the basic cartridge's
# homebrew record) as a child.
if(TARGET test_runner_audio)
  add_dependencies(test_runner_audio qd2-test)
  target_compile_definitions(test_runner_audio PRIVATE QD2_AUDIO_TEST_EXE="$<TARGET_FILE:qd2-test>")
endif()
