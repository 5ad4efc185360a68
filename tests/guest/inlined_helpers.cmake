# Fails when the guest library holds an out-of-line copy of a hot helper of
# translated code: the compiler leaves a plain `inline` function a call once
# a routine outgrows its inlining limits, and every instruction of that
# routine then pays a call for its charge, flags or access. Run as
#   cmake -DNM=<nm> -DLIB=<libqd2_guest.a> -P inlined_helpers.cmake
# The helpers left plain inline on purpose (calls, exception return, division:
# large, and not taken at every instruction) are allowed.
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND ${NM} -C --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIB}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(allowed glue_call glue_call_dyn glue_call_finish glue_tail_dyn glue_rte glue_divu glue_divs)
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([^(]* )?(glue_[a-z0-9_]+|charge_clock)(<[^(]*>)?\\(")
    set(name "${CMAKE_MATCH_2}")
    if(NOT name IN_LIST allowed)
      list(APPEND found "${line}")
    endif()
  elseif(line MATCHES "^[0-9a-f]+ [A-Za-z] .*(AudioCycleCounter|NativeInsnCount|CycleAccumulator)::operator")
    # the charge clock's views, read by every access lane
    list(APPEND found "${line}")
  endif()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  string(REPLACE ";" "\n  " report "${found}")
  message(FATAL_ERROR "out-of-line copies of hot helpers in ${LIB}:\n  ${report}")
endif()
message(STATUS "no out-of-line hot helpers in ${LIB}")
