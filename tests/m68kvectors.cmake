# The 68000 interpreter against the single-instruction test vectors in
# tests/data/m68000 (tests/data/README.md). The tool reads every vector file
# of the directory; a missing or empty directory fails the test naming it.
set(QD2_M68K_VECTOR_DIR ${CMAKE_CURRENT_SOURCE_DIR}/data/m68000)
add_test(NAME m68k_vectors COMMAND m68k-vectors ${QD2_M68K_VECTOR_DIR})
set_tests_properties(m68k_vectors PROPERTIES TIMEOUT ${QD2_TIMEOUT_120})
