# The expected CRC-32 of the cartridge dump, QD2_ROM_CRC32: eight hexadecimal
# digits, with or without "0x" (1234ABCD, 0x1234abcd), or 0 for a build that
# accepts no dump. Anything else is refused when the build is configured,
# naming the setting, instead of failing later inside the compile.
#
# qd2_rom_crc32_hex(VALUE OUT) sets OUT to the eight digits (00000000 for 0).
#
# Run as a script (cmake -DQD2_ROM_CRC32=... -P RomCrc.cmake) it checks one
# value and prints its digits; the tests use it that way.

function(qd2_rom_crc32_hex value out)
  if(value STREQUAL "0")
    set(${out} "00000000" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^0[xX]" "" digits "${value}")
  string(LENGTH "${digits}" length)
  if(NOT length EQUAL 8 OR NOT digits MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR
            "QD2_ROM_CRC32 must be the dump's CRC-32 as eight hexadecimal digits, with or without 0x "
            "(for example 1234ABCD or 0x1234abcd), or 0 for a build that accepts no dump; "
            "\"${value}\" is not. Compute it with: gzip -c DUMP | tail -c8 | od -An -N4 -tx4")
  endif()
  string(TOUPPER "${digits}" digits)
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qd2_rom_crc32_hex("${QD2_ROM_CRC32}" digits)
  message("${digits}")
endif()
