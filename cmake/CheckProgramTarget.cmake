# Run as a test: the target that scripts/run builds brings the program, its plug-in, the product
# data and the simulated gateway, and none of the tests or benchmarks (which took minutes before
# a newcomer saw the program). Reads what a dry run of that target would build.
#   cmake -DBUILD=<build folder> -DSCRIPT=<scripts/run> -P CheckProgramTarget.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SCRIPT}" run)
if(NOT run MATCHES "--target QelProgram")
  message(FATAL_ERROR "scripts/run does not build the target QelProgram")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target QelProgram -- -n
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dry run of QelProgram failed: ${err}")
endif()
string(REGEX MATCHALL "[A-Za-z0-9_.+-]+\\.dir/build\\.make" made "${out}")
list(REMOVE_DUPLICATES made)
foreach(needed Configurator KIVVRNConfig gwycom gwysim QelData)
  if(NOT "${needed}.dir/build.make" IN_LIST made)
    message(FATAL_ERROR "QelProgram does not build ${needed}; it builds: ${made}")
  endif()
endforeach()
foreach(m IN LISTS made)
  if(m MATCHES "(Tests|Bench|Benchmarks|Fuzz)[A-Za-z]*\\.dir/")
    message(FATAL_ERROR "QelProgram builds ${m}, which the program does not need")
  endif()
endforeach()
message(STATUS "QelProgram builds ${made}")
