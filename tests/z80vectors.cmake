# The Z80 interpreter against the single-instruction test vectors in
# tests/data/z80 (tests/data/README.md); a missing file fails the test naming it.
set(QD2_Z80_VECTORS ${CMAKE_CURRENT_SOURCE_DIR}/data/z80/z80-tests.jsonl.gz)
add_test(NAME z80_vectors COMMAND z80-vectors ${QD2_Z80_VECTORS})
set_tests_properties(z80_vectors PROPERTIES TIMEOUT ${QD2_TIMEOUT_120})

# The Z80 sound test program for test_runtime (built with it; path as a define).
if(TARGET test_runtime)
  add_dependencies(test_runtime z80_z80_sound)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/runtime/test_z80_program.cpp PROPERTIES
    COMPILE_DEFINITIONS "QD2_Z80_SOUND_PROGRAM=\"${QD2_CART_DIR}/z80_sound.z80bin\"")
endif()
