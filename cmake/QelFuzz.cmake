# Fuzzing with libFuzzer (clang only). With QEL_FUZZ on, every library is compiled with coverage
# hooks and the address and undefined-behaviour sanitizers, and each library's fuzz/ folder adds
# its targets with qel_add_fuzz. scripts/fuzz builds and runs them all.
#
# qel_add_fuzz(NAME <name> SOURCES <files...> LIBS <libs...> [CORPUS <paths...>]
#              [OPTIONS <libFuzzer options...>])
#   A fuzz target in build-dir/fuzz/<name>. CORPUS lists seed files or folders (globs allowed, read
#   when configuring), e.g. ${CMAKE_CURRENT_SOURCE_DIR}/corpus/<name> and files from data/.
#   scripts/fuzz copies the seeds into a scratch folder, so the committed corpus never grows.
#   OPTIONS are extra libFuzzer options for every run of the target, e.g. -max_len=65536.
#   Does nothing when QEL_FUZZ is off.

if(QEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QEL_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Everything, the libraries under test included, carries the coverage hooks; only the fuzz
  # programs link libFuzzer's own main. Undefined behaviour aborts so that libFuzzer keeps the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  set(QEL_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
  file(MAKE_DIRECTORY ${QEL_FUZZ_DIR})
  # Target lists are rewritten on every configure so that a removed target disappears.
  file(GLOB _qel_old_fuzz_lists ${QEL_FUZZ_DIR}/*.seeds ${QEL_FUZZ_DIR}/*.options)
  if(_qel_old_fuzz_lists)
    file(REMOVE ${_qel_old_fuzz_lists})
  endif()
  add_custom_target(QelFuzzTargets)
endif()

function(qel_add_fuzz)
  if(NOT QEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;CORPUS;OPTIONS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QEL_FUZZ_DIR} AUTOMOC OFF)
  add_dependencies(QelFuzzTargets ${F_NAME})

  set(seeds "")
  foreach(entry IN LISTS F_CORPUS)
    if(entry MATCHES "[*?]")
      file(GLOB matched ${entry})
      list(APPEND seeds ${matched})
    else()
      list(APPEND seeds ${entry})
    endif()
  endforeach()
  list(JOIN seeds "\n" seed_lines)
  file(WRITE ${QEL_FUZZ_DIR}/${F_NAME}.seeds "${seed_lines}\n")
  list(JOIN F_OPTIONS "\n" option_lines)
  file(WRITE ${QEL_FUZZ_DIR}/${F_NAME}.options "${option_lines}\n")
endfunction()
