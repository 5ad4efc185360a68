# libFuzzer target for the snapshot and slot-file loaders, built with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) straight from the
# runtime and state sources, one object per source. Built only when clang is
# found; CTest runs it briefly over seeds it writes itself.
find_program(QD2_CLANGXX NAMES clang++-14 clang++)
if(NOT QD2_CLANGXX)
  message(STATUS "clang++ not found: fuzz target not built")
  return()
endif()

set(_fz_flags -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -I${CMAKE_SOURCE_DIR} -I/usr/include/SDL2 -D_REENTRANT)
file(GLOB _fz_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/runtime/*.cpp ${CMAKE_SOURCE_DIR}/runtime/*.S
     ${CMAKE_SOURCE_DIR}/state/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
# The replay reader's target has its own harness (fuzz_replay*.cpp), linked below.
set(_fzr_harness ${_fz_srcs})
list(FILTER _fzr_harness INCLUDE REGEX "/fuzz/fuzz_replay[^/]*\\.cpp$")
list(FILTER _fz_srcs EXCLUDE REGEX "/fuzz/fuzz_replay[^/]*\\.cpp$")
set(_fz_dir ${CMAKE_BINARY_DIR}/fuzz_objs)
set(_fz_objs)
foreach(src ${_fz_srcs})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" obj ${rel})
  set(obj ${_fz_dir}/${obj}.o)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_fz_dir}
    COMMAND ${QD2_CLANGXX} ${_fz_flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
    DEPFILE ${obj}.d
    DEPENDS ${src}
    COMMENT "fuzz: ${rel}" VERBATIM)
  list(APPEND _fz_objs ${obj})
endforeach()

set(_fz_exe ${CMAKE_BINARY_DIR}/bin/fuzz_state_load)
add_custom_command(OUTPUT ${_fz_exe}
  COMMAND ${QD2_CLANGXX} -fsanitize=fuzzer,address,undefined ${_fz_objs} -o ${_fz_exe}
          -lSDL2 -lxxhash -lz -lpthread
  DEPENDS ${_fz_objs}
  COMMENT "fuzz: linking fuzz_state_load" VERBATIM)
add_custom_target(fuzz_state_load ALL DEPENDS ${_fz_exe})

set(_fz_corpus ${CMAKE_BINARY_DIR}/fuzz_corpus)
add_test(NAME fuzz_state_load_brief
  COMMAND ${CMAKE_COMMAND} -E env QD2_FUZZ_SEED_DIR=${_fz_corpus} ASAN_OPTIONS=detect_leaks=1
          ${_fz_exe} -max_total_time=20 -seed=1 -max_len=400000 -print_final_stats=1 ${_fz_corpus})
set_tests_properties(fuzz_state_load_brief PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED fuzz_corpus)
add_test(NAME fuzz_state_load_corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${_fz_corpus})
set_tests_properties(fuzz_state_load_corpus PROPERTIES FIXTURES_SETUP fuzz_corpus)

# The feedback replay reader: the same runtime and state objects with the
# replay harness instead of the loaders' one.
set(_fzr_objs)
foreach(obj ${_fz_objs})
  if(NOT obj MATCHES "tests_fuzz_")
    list(APPEND _fzr_objs ${obj})
  endif()
endforeach()
foreach(src ${_fzr_harness})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" obj ${rel})
  set(obj ${_fz_dir}/${obj}.o)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_fz_dir}
    COMMAND ${QD2_CLANGXX} ${_fz_flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
    DEPFILE ${obj}.d
    DEPENDS ${src}
    COMMENT "fuzz: ${rel}" VERBATIM)
  list(APPEND _fzr_objs ${obj})
endforeach()
set(_fzr_exe ${CMAKE_BINARY_DIR}/bin/fuzz_replay)
add_custom_command(OUTPUT ${_fzr_exe}
  COMMAND ${QD2_CLANGXX} -fsanitize=fuzzer,address,undefined ${_fzr_objs} -o ${_fzr_exe}
          -lSDL2 -lxxhash -lz -lpthread
  DEPENDS ${_fzr_objs}
  COMMENT "fuzz: linking fuzz_replay" VERBATIM)
add_custom_target(fuzz_replay ALL DEPENDS ${_fzr_exe})

set(_fzr_corpus ${CMAKE_BINARY_DIR}/fuzz_replay_corpus)
add_test(NAME fuzz_replay_corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${_fzr_corpus})
set_tests_properties(fuzz_replay_corpus PROPERTIES FIXTURES_SETUP fuzz_replay_corpus)
add_test(NAME fuzz_replay_brief
  COMMAND ${CMAKE_COMMAND} -E env QD2_FUZZ_SEED_DIR=${_fzr_corpus} ASAN_OPTIONS=detect_leaks=1
          ${_fzr_exe} -max_total_time=15 -seed=1 -max_len=70000 -close_fd_mask=2 -print_final_stats=1
          ${_fzr_corpus})
set_tests_properties(fuzz_replay_brief PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED fuzz_replay_corpus)
