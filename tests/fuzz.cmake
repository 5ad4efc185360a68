# libFuzzer targets for the snapshot and slot-file loaders and for replay
# playback, built with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) straight from the runtime and state sources, one
# object per source. Built only when clang is found; CTest runs each briefly
# over seeds it writes itself.
find_program(QD2_CLANGXX NAMES clang++-14 clang++)
if(NOT QD2_CLANGXX)
  message(STATUS "clang++ not found: fuzz target not built")
  return()
endif()

set(_fz_flags -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -I${CMAKE_SOURCE_DIR} -I${QD2_CART_INCLUDE_DIR} -I/usr/include/SDL2 -D_REENTRANT)
file(GLOB _fz_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/runtime/*.cpp ${CMAKE_SOURCE_DIR}/runtime/*.S
     ${CMAKE_SOURCE_DIR}/state/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
# The replay reader's target has its own harness (fuzz_replay*.cpp), linked below.
set(_fzr_harness ${_fz_srcs})
list(FILTER _fzr_harness INCLUDE REGEX "/fuzz/fuzz_replay[^/]*\\.cpp$")
list(FILTER _fz_srcs EXCLUDE REGEX "/fuzz/fuzz_replay[^/]*\\.cpp$")
set(_fz_dir ${CMAKE_BINARY_DIR}/fuzz_objs)

# One clang object per source, in _fz_dir. The harness is compiled with the
# project's warning flags; the runtime and state sources get them in the main
# build.
function(qd2_fuzz_object src out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" obj ${rel})
  set(obj ${_fz_dir}/${obj}.o)
  set(flags ${_fz_flags})
  if(rel MATCHES "^tests/")
    list(APPEND flags ${QD2_WARNING_FLAGS})
  endif()
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_fz_dir}
    COMMAND ${QD2_CLANGXX} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
    DEPFILE ${obj}.d
    DEPENDS ${src}
    COMMENT "fuzz: ${rel}" VERBATIM)
  set(${out} ${obj} PARENT_SCOPE)
endfunction()

# A fuzz program linked from objs, and a brief CTest run over a corpus
# directory it seeds itself: qd2_fuzz_target(NAME SECONDS MAX_LEN OBJS... [ARGS ...]).
function(qd2_fuzz_target name seconds max_len)
  cmake_parse_arguments(F "" "" "OBJS;ARGS" ${ARGN})
  set(exe ${CMAKE_BINARY_DIR}/bin/${name})
  add_custom_command(OUTPUT ${exe}
    COMMAND ${QD2_CLANGXX} -fsanitize=fuzzer,address,undefined ${F_OBJS} -o ${exe} -lSDL2 -lxxhash -lz -lpthread
    DEPENDS ${F_OBJS}
    COMMENT "fuzz: linking ${name}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${exe})
  set(corpus ${CMAKE_BINARY_DIR}/${name}_corpus)
  add_test(NAME ${name}_corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  set_tests_properties(${name}_corpus PROPERTIES FIXTURES_SETUP ${name}_corpus)
  add_test(NAME ${name}_brief
    COMMAND ${CMAKE_COMMAND} -E env QD2_FUZZ_SEED_DIR=${corpus} ASAN_OPTIONS=detect_leaks=1
            ${exe} -max_total_time=${seconds} -seed=1 -max_len=${max_len} ${F_ARGS} -print_final_stats=1 ${corpus})
  set_tests_properties(${name}_brief PROPERTIES TIMEOUT ${QD2_TIMEOUT_120} FIXTURES_REQUIRED ${name}_corpus)
endfunction()

set(_fz_objs)
foreach(src ${_fz_srcs})
  qd2_fuzz_object(${src} obj)
  list(APPEND _fz_objs ${obj})
endforeach()
qd2_fuzz_target(fuzz_state_load 20 400000 OBJS ${_fz_objs} ARGS -timeout=10)

# Replay playback: the same runtime and state objects with the replay harness
# instead of the loaders' one, playing on the basic test cartridge with its
# game record (tests/state/basic_cart_record.cpp). Its seeds are sessions the
# recorder records at start-up, a state file among their attachments.
set(_fzr_objs)
foreach(obj ${_fz_objs})
  if(NOT obj MATCHES "tests_fuzz_")
    list(APPEND _fzr_objs ${obj})
  endif()
endforeach()
foreach(src ${_fzr_harness} ${CMAKE_CURRENT_SOURCE_DIR}/state/basic_cart_record.cpp)
  qd2_fuzz_object(${src} obj)
  list(APPEND _fzr_objs ${obj})
endforeach()
qd2_fuzz_target(fuzz_replay 15 1000000 OBJS ${_fzr_objs} ARGS -close_fd_mask=2)
add_dependencies(fuzz_replay cart_basic)
