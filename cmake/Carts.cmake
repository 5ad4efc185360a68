# Homebrew test cartridges: 68000 assembly (and optional Z80 programs it
# includes) assembled with the cross binutils, padded to 1 MiB, given the
# header checksum at $18E, and described by a generated header holding the
# cartridge's path and CRC-32.
find_program(M68K_AS m68k-linux-gnu-as REQUIRED)
find_program(M68K_LD m68k-linux-gnu-ld REQUIRED)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)
find_program(M68K_OBJDUMP m68k-linux-gnu-objdump REQUIRED)
find_program(Z80_AS z80-unknown-coff-as REQUIRED)
find_program(Z80_LD z80-unknown-coff-ld REQUIRED)
find_program(Z80_OBJCOPY z80-unknown-coff-objcopy REQUIRED)

set(QD2_CART_DIR ${CMAKE_BINARY_DIR}/carts)
set(QD2_CART_INCLUDE_DIR ${CMAKE_BINARY_DIR}/carts/include)
file(MAKE_DIRECTORY ${QD2_CART_DIR} ${QD2_CART_INCLUDE_DIR})
set_property(GLOBAL PROPERTY QD2_CART_TARGETS "")
set_property(GLOBAL PROPERTY QD2_CART_NAMES "")

# qd2_add_z80_program(NAME SOURCE [ORG hex]) -> ${QD2_CART_DIR}/NAME.z80bin
function(qd2_add_z80_program name src)
  set(out ${QD2_CART_DIR}/${name}.z80bin)
  set(obj ${QD2_CART_DIR}/${name}.z80.o)
  set(elf ${QD2_CART_DIR}/${name}.z80.elf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${Z80_AS} -z80 -o ${obj} ${src}
    COMMAND ${Z80_LD} -Ttext=0 --entry=0 -o ${elf} ${obj}
    COMMAND ${Z80_OBJCOPY} -O binary ${elf} ${out}
    DEPENDS ${src}
    COMMENT "Assembling Z80 program ${name}")
  add_custom_target(z80_${name} DEPENDS ${out})
endfunction()

# qd2_add_cart(NAME SOURCE [DEPENDS z80 outputs...]) -> ${QD2_CART_DIR}/NAME.bin
# and ${QD2_CART_INCLUDE_DIR}/cart_NAME.h, and ${QD2_CART_DIR}/NAME.lines: the
# assembler's line table (the address of each source line's first instruction;
# data makes no entries), which the guest bench reads to check the guest
# addresses written in the translated routines. The debug sections stay out
# of the image.
function(qd2_add_cart name src)
  cmake_parse_arguments(C "" "" "DEPENDS" ${ARGN})
  set(obj ${QD2_CART_DIR}/${name}.o)
  set(elf ${QD2_CART_DIR}/${name}.elf)
  set(raw ${QD2_CART_DIR}/${name}.raw)
  set(out ${QD2_CART_DIR}/${name}.bin)
  set(hdr ${QD2_CART_INCLUDE_DIR}/cart_${name}.h)
  set(lines ${QD2_CART_DIR}/${name}.lines)
  get_filename_component(srcdir ${src} DIRECTORY)
  file(GLOB includes ${srcdir}/*.inc)
  add_custom_command(OUTPUT ${out} ${hdr} ${lines}
    COMMAND ${M68K_AS} -m68000 --register-prefix-optional -g -I ${srcdir} -I ${QD2_CART_DIR} -o ${obj} ${src}
    COMMAND ${M68K_LD} -Ttext=0 --entry=0 --oformat=elf32-m68k -o ${elf} ${obj}
    COMMAND ${M68K_OBJCOPY} -O binary ${elf} ${raw}
    COMMAND ${M68K_OBJDUMP} --dwarf=decodedline ${elf} > ${lines}
    COMMAND $<TARGET_FILE:cartpad> ${raw} ${out} ${hdr} ${name}
    DEPENDS ${src} ${includes} cartpad ${C_DEPENDS}
    COMMENT "Assembling test cartridge ${name}")
  add_custom_target(cart_${name} ALL DEPENDS ${out} ${hdr} ${lines})
  set_property(GLOBAL APPEND PROPERTY QD2_CART_TARGETS cart_${name})
  set_property(GLOBAL APPEND PROPERTY QD2_CART_NAMES ${name})
endfunction()

# qd2_component(TARGET DEPS...): a library of every .cpp in the current
# directory (an interface library while the directory has no sources yet).
function(qd2_component target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()
