# Writes the manual page of krvrand from its template and from what `krvrand --help` prints, so
# that the synopsis and the option list cannot drift from the program.
#
#   cmake -DKRVRAND=path/to/krvrand -DTEMPLATE=krvrand.1.in -DEXPLAINED=krvrand-options.txt
#         -DOUT=krvrand.1 -DVERSION=x.y.z -P krvrand_man.cmake
#
# EXPLAINED holds a longer text for some options; each follows the option's --help line.
cmake_minimum_required(VERSION 3.22)
foreach(variable KRVRAND TEMPLATE EXPLAINED OUT VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "krvrand_man.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${KRVRAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "krvrand --help failed (${status})")
endif()

# Text as roff reads it literally: backslashes, minus signs, and a leading dot or quote.
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The longer texts, by option: entries of an option line and its text, ended by an empty line.
file(STRINGS ${EXPLAINED} explained_lines)
set(explained_flags)
set(current "")
foreach(line IN LISTS explained_lines)
  if(line MATCHES "^#")
    continue()
  elseif(line MATCHES "^(--[a-z0-9-]+)$")
    set(current "${CMAKE_MATCH_1}")
    list(APPEND explained_flags "${current}")
    set(explained_${current} "")
  elseif(line STREQUAL "")
    set(current "")
  elseif(NOT current STREQUAL "")
    roff_escape("${line}" line)
    string(APPEND explained_${current} "${line}\n")
  endif()
endforeach()

# CMake lists split on semicolons: keep them as text.
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(section "")
set(synopsis "")
set(options "")
set(option_count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z]+):$")
    set(section "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    continue()
  elseif(section STREQUAL "usage")
    string(STRIP "${line}" line)
    roff_escape("${line}" line)
    string(APPEND synopsis "${line}\n")
  elseif(section STREQUAL "options")
    if(line MATCHES "^  (--[a-z0-9-]+)( [^ ]+)?  +(.*)$")
      roff_escape("${CMAKE_MATCH_1}" flag)
      string(STRIP "${CMAKE_MATCH_2}" argument)
      set(text "${CMAKE_MATCH_3}")
      # A sentence of its own on the page: capital first letter, full stop.
      string(SUBSTRING "${text}" 0 1 first)
      string(SUBSTRING "${text}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      roff_escape("${first}${rest}" text)
      string(APPEND options ".TP\n\\fB${flag}\\fR")
      if(NOT argument STREQUAL "")
        roff_escape("${argument}" argument)
        string(APPEND options " \\fI${argument}\\fR")
      endif()
      string(APPEND options "\n${text}.\n")
      if(DEFINED explained_${CMAKE_MATCH_1})
        string(APPEND options "${explained_${CMAKE_MATCH_1}}")
        list(REMOVE_ITEM explained_flags "${CMAKE_MATCH_1}")
      endif()
      math(EXPR option_count "${option_count} + 1")
    else()
      # A line that carries on the description above it.
      string(STRIP "${line}" line)
      roff_escape("${line}" line)
      string(APPEND options "${line}\n")
    endif()
  endif()
endforeach()

if(synopsis STREQUAL "" OR option_count EQUAL 0)
  message(FATAL_ERROR "krvrand --help no longer has the usage: and options: sections the manual "
                      "page is made from")
endif()

if(explained_flags)
  message(FATAL_ERROR "${EXPLAINED} explains options that krvrand --help does not name: "
                      "${explained_flags}")
endif()

set(KRV_SYNOPSIS "${synopsis}")
set(KRV_OPTIONS "${options}")
set(PROJECT_VERSION "${VERSION}")
configure_file(${TEMPLATE} ${OUT} @ONLY)
