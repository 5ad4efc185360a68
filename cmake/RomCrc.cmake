# The expected CRC-32 of the cartridge dump, QD2_ROM_CRC32: eight hexadecimal
# digits, with or without "0x" (1234ABCD, 0x1234abcd), or 0 for a build that
# accepts no dump. Anything else is refused when the build is configured,
# naming the setting, instead of failing later inside the compile.
#
# qd2_rom_crc32_hex(VALUE OUT) sets OUT to the eight digits (00000000 for 0).
# qd2_rom_crc32_setting(OUT) does the same for the cache entry QD2_ROM_CRC32;
# a refused value does not stay in the cache (see there).
#
# Run as a script (cmake -DQD2_ROM_CRC32=... -P RomCrc.cmake) it checks one
# value and prints its digits; the tests use it that way.


# OUT: the eight upper-case digits of VALUE, or empty when VALUE is refused.
function(_qd2_rom_crc32_digits value out)
  set(${out} "" PARENT_SCOPE)
  if(value STREQUAL "0")
    set(${out} "00000000" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^0[xX]" "" digits "${value}")
  string(LENGTH "${digits}" length)
  if(NOT length EQUAL 8 OR NOT digits MATCHES "^[0-9A-Fa-f]+$")
    return()
  endif()
  string(TOUPPER "${digits}" digits)
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

# OUT: the refusal of VALUE, with how to compute and set a good one.
function(_qd2_rom_crc32_refusal value out)
  string(CONCAT text
         "QD2_ROM_CRC32 must be the dump's CRC-32 as eight hexadecimal digits, with or without 0x "
         "(for example 1234ABCD or 0x1234abcd), or 0 for a build that accepts no dump; \"${value}\" is not. "
         "Compute it with: gzip -c DUMP | tail -c8 | od -An -N4 -tx4 and set it with: "
         "bash scripts/build.sh -DQD2_ROM_CRC32=XXXXXXXX (the eight digits printed).")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(qd2_rom_crc32_hex value out)
  _qd2_rom_crc32_digits("${value}" digits)
  if(digits STREQUAL "")
    _qd2_rom_crc32_refusal("${value}" text)
    message(FATAL_ERROR "${text}")
  endif()
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

# The cache entry QD2_ROM_CRC32 (default 0). A refused value is put back to
# the last value this build directory accepted (0 in a new one) before the
# configure stops, so that the next configure without the setting - every
# later scripts/run.sh and scripts/test.sh - builds as before instead of
# stopping on the same error.
function(qd2_rom_crc32_setting out)
  set(QD2_ROM_CRC32 "0" CACHE STRING "Expected CRC-32 of the cartridge dump (hex)")
  set(kept "0")
  if(DEFINED CACHE{QD2_ROM_CRC32_ACCEPTED})
    set(kept "$CACHE{QD2_ROM_CRC32_ACCEPTED}")
  endif()
  set(value "$CACHE{QD2_ROM_CRC32}")
  _qd2_rom_crc32_digits("${value}" digits)
  if(digits STREQUAL "")
    set(QD2_ROM_CRC32 "${kept}" CACHE STRING "Expected CRC-32 of the cartridge dump (hex)" FORCE)
    _qd2_rom_crc32_refusal("${value}" text)
    string(APPEND text " This build directory keeps QD2_ROM_CRC32=${kept}.")
    message(FATAL_ERROR "${text}")
  endif()
  set(QD2_ROM_CRC32_ACCEPTED "${value}" CACHE INTERNAL "Last QD2_ROM_CRC32 this build directory accepted")
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qd2_rom_crc32_hex("${QD2_ROM_CRC32}" digits)
  message("${digits}")
endif()
