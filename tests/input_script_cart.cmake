# qd2-script-cart: the runner with the basic cartridge running on the
# interpreter; test_runner drives it with input scripts as a child process.
add_executable(qd2-script-cart ${CMAKE_CURRENT_SOURCE_DIR}/input_script_cart/qd2_script_cart_main.cpp)
target_link_libraries(qd2-script-cart PRIVATE qd2_runner_lib)
target_include_directories(qd2-script-cart PRIVATE ${CMAKE_SOURCE_DIR} ${QD2_CART_INCLUDE_DIR})
add_dependencies(qd2-script-cart cart_basic)

if(TARGET test_runner)
  add_dependencies(test_runner qd2-script-cart)
  target_compile_definitions(test_runner PRIVATE QD2_SCRIPT_CART_EXE="$<TARGET_FILE:qd2-script-cart>")
endif()
