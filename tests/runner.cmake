# qd2-test: the runner's start-up with the test game record of the basic
# cartridge. test_runner runs it as a child process.
add_executable(qd2-test ${CMAKE_CURRENT_SOURCE_DIR}/runner_qd2test/qd2_test_main.cpp)
target_link_libraries(qd2-test PRIVATE qd2_runner_lib qd2_launcher_app)
target_include_directories(qd2-test PRIVATE ${QD2_CART_INCLUDE_DIR})
add_dependencies(qd2-test cart_basic)

# qd2-hang: the same program for the hanging cartridge (crash reports).
add_executable(qd2-hang ${CMAKE_CURRENT_SOURCE_DIR}/runner_qd2test/qd2_test_main.cpp)
target_link_libraries(qd2-hang PRIVATE qd2_runner_lib qd2_launcher_app)
target_include_directories(qd2-hang PRIVATE ${QD2_CART_INCLUDE_DIR})
target_compile_definitions(qd2-hang PRIVATE QD2_TEST_CART_HEADER="cart_hang.h" QD2_TEST_CART_CRC=kCart_hang_crc32
                                            QD2_TEST_CART_TITLE="Hang Test Cartridge")
add_dependencies(qd2-hang cart_hang)

# qd2-test-nocrc: the same program as a build without the dump's CRC-32.
add_executable(qd2-test-nocrc ${CMAKE_CURRENT_SOURCE_DIR}/runner_qd2test/qd2_test_main.cpp)
target_link_libraries(qd2-test-nocrc PRIVATE qd2_runner_lib qd2_launcher_app)
target_include_directories(qd2-test-nocrc PRIVATE ${QD2_CART_INCLUDE_DIR})
target_compile_definitions(qd2-test-nocrc PRIVATE QD2_TEST_NO_CRC=1)
add_dependencies(qd2-test-nocrc cart_basic)

# qd2-test-sram: the same program for the basic cartridge with battery-backed
# cartridge RAM (its .srm file).
add_executable(qd2-test-sram ${CMAKE_CURRENT_SOURCE_DIR}/runner_qd2test/qd2_test_main.cpp)
target_link_libraries(qd2-test-sram PRIVATE qd2_runner_lib qd2_launcher_app)
target_include_directories(qd2-test-sram PRIVATE ${QD2_CART_INCLUDE_DIR})
target_compile_definitions(qd2-test-sram PRIVATE QD2_TEST_CART_HEADER="cart_basic_sram.h"
                                                 QD2_TEST_CART_CRC=kCart_basic_sram_crc32
                                                 QD2_TEST_CART_TITLE="Basic Test Cartridge")
add_dependencies(qd2-test-sram cart_basic_sram)

if(TARGET test_runner)
  # The build-setting checks run cmake's script mode.
  target_compile_definitions(test_runner PRIVATE QD2_CMAKE_COMMAND="${CMAKE_COMMAND}")
  # The window tests' openbox configuration.
  target_compile_definitions(test_runner PRIVATE QD2_OPENBOX_RC="${CMAKE_CURRENT_SOURCE_DIR}/support/openbox-rc.xml")
  add_dependencies(test_runner qd2-test qd2-hang qd2-test-nocrc qd2-test-sram)
  target_compile_definitions(test_runner PRIVATE QD2_TEST_EXE="$<TARGET_FILE:qd2-test>"
                                                 QD2_HANG_EXE="$<TARGET_FILE:qd2-hang>"
                                                 QD2_TEST_NOCRC_EXE="$<TARGET_FILE:qd2-test-nocrc>"
                                                 QD2_TEST_SRAM_EXE="$<TARGET_FILE:qd2-test-sram>")
endif()
