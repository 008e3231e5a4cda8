# Compresses one file the way Debian wants documentation: gzip at its best, no name or time.
#
#   cmake -DIN=file -DOUT=file.gz -P gzip_file.cmake
cmake_minimum_required(VERSION 3.22)
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
