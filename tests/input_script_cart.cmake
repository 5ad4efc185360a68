# The input-script tests drive qd2-test (the runner with the basic cartridge
# running on the interpreter) as a child process.
if(TARGET test_runner)
  target_compile_definitions(test_runner PRIVATE QD2_SCRIPT_CART_EXE="$<TARGET_FILE:qd2-test>")
endif()
