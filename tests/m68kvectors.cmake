# The 68000 interpreter against the shared single-instruction test vectors.
# The data lives beside the repository. A missing or empty directory is
# reported at configure time and makes the test fail (the tool exits 2 on a
# file it cannot open).
set(QD2_M68K_VECTOR_DIR ${CMAKE_SOURCE_DIR}/../shared/testdata/m68000)
file(GLOB QD2_M68K_VECTORS CONFIGURE_DEPENDS ${QD2_M68K_VECTOR_DIR}/*.txt.gz)
if(NOT QD2_M68K_VECTORS)
  message(WARNING "68000 test vectors not found in ${QD2_M68K_VECTOR_DIR}; the m68k_vectors test will fail")
  set(QD2_M68K_VECTORS ${QD2_M68K_VECTOR_DIR}/MISSING.txt.gz)
endif()
add_test(NAME m68k_vectors COMMAND m68k-vectors ${QD2_M68K_VECTORS})
set_tests_properties(m68k_vectors PROPERTIES TIMEOUT 120)
