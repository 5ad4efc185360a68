# The rewind probe through the runner on the basic cartridge (qd2-test): every
# save/re-run/compare pass and the section self-test succeed; the rewind test
# jumps back three times through the REWIND browser.
if(TARGET qd2-test)
  # One data directory per test: CTest runs them in parallel.
  set(_rp_dir ${CMAKE_BINARY_DIR}/test_state_scratch/rewind_probe_run)
  file(MAKE_DIRECTORY ${_rp_dir}/passes ${_rp_dir}/rewind)
  set(_rp_env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
  set(_rp_cart ${CMAKE_BINARY_DIR}/carts/basic.bin)

  add_test(NAME rewind_probe_passes
    COMMAND ${CMAKE_COMMAND} -E env ${_rp_env} DURAVUR_USER_DIR=${_rp_dir}/passes DURAVUR_RB_PROBE=10:4 DURAVUR_RB_SELFTEST=30
            $<TARGET_FILE:qd2-test> --turbo --max-frames 120 ${_rp_cart})
  set_tests_properties(rewind_probe_passes PROPERTIES TIMEOUT ${QD2_TIMEOUT_60}
    PASS_REGULAR_EXPRESSION "rb_probe: pass=1 tick=10 depth=4 OK.*\\[rb_selftest\\] PASS \\(0 failure\\(s\\)\\).*rb_probe: pass=11 tick=110 depth=4 OK.*rb_probe: summary passes=11 divergences=0 asymmetric=0 period=10 depth=4"
    FAIL_REGULAR_EXPRESSION "DIVERGE|ASYMMETRIC|FAIL")

  add_test(NAME rewind_probe_rewind_test
    COMMAND ${CMAKE_COMMAND} -E env ${_rp_env} DURAVUR_USER_DIR=${_rp_dir}/rewind DURAVUR_RB_REWIND_TEST=30
            $<TARGET_FILE:qd2-test> --turbo --max-frames 3300 ${_rp_cart})
  set_tests_properties(rewind_probe_rewind_test PROPERTIES TIMEOUT ${QD2_TIMEOUT_120}
    PASS_REGULAR_EXPRESSION "rewind test phase=0 selected=[0-9]+ before=[0-9]+ after=[0-9]+ OK.*rewind test phase=1 selected=[0-9]+ before=[0-9]+ after=[0-9]+ OK.*rewind test phase=2 selected=[0-9]+ before=[0-9]+ after=[0-9]+ OK"
    FAIL_REGULAR_EXPRESSION "FAIL")
endif()
