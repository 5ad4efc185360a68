# The Z80 interpreter against the shared single-instruction test vectors.
# The data lives beside the repository; a missing file fails the test.
set(QD2_Z80_VECTORS ${CMAKE_SOURCE_DIR}/../shared/testdata/z80/z80-tests.jsonl.gz)
add_test(NAME z80_vectors COMMAND z80-vectors ${QD2_Z80_VECTORS})
set_tests_properties(z80_vectors PROPERTIES TIMEOUT 120)
