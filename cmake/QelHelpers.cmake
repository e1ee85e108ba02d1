# qel_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [GUI] [LABELS <labels...>])
# One test executable per folder's tests; GUI tests run under Qt's offscreen platform.
# Every test case becomes its own CTest test so that slow, line-timed cases run in parallel.
include(GoogleTest)
function(qel_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock Threads::Threads)
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE QelGuiTestMain)
  else()
    target_link_libraries(${T_NAME} PRIVATE QelTestMain)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The test code itself is not optimised: it drives the program's code, which is built as shipped,
  # and optimising it only costs compile time on every run.
  target_compile_options(${T_NAME} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  # A test program starts once per case. Linked at a fixed address it starts without relocating
  # its data: a sanitized test program, position-independent, applied a million relocations at
  # each start, a third of a second of a case that runs in a second.
  target_link_options(${T_NAME} PRIVATE -no-pie)
  # Only one variable survives test discovery as an environment list; the test mains set the
  # folder variables (QEL_BIN_DIR, QEL_SOURCE_DIR, QEL_ARTIFACT_DIR) themselves.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # With a resource spec (scripts/test writes one) a line-timed case, which mostly waits on the
  # line, takes half the processor share of a case that computes, so that more of them run at once.
  # A desktop case waits on a person's pace too, but its X server, window manager and program
  # paint all the while: it takes a whole processor, so that its timers keep the pace they were
  # written for however many cases run beside it.
  # A fresh clone has no record of how long each case took, and CTest would start them in the
  # order they are declared, the long desktop and line-timed cases of the host last: started
  # first, they no longer run on alone at the end while the processors stand idle.
  if("desktop" IN_LIST T_LABELS)
    list(APPEND props RESOURCE_GROUPS "cpus:4" COST 100)
  elseif("line" IN_LIST T_LABELS)
    list(APPEND props RESOURCE_GROUPS "cpus:1" COST 10)
  else()
    list(APPEND props RESOURCE_GROUPS "cpus:2")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props} TIMEOUT 300)
  # Labels go on once the cases are discovered: among the discovery's PROPERTIES a list falls
  # apart, so that "LABELS line desktop" gave the label line alone and took the resource group and
  # the time-out of the cases with it, as property names and values.
  if(T_LABELS)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
    file(WRITE ${labels_file}
         "if(${T_NAME}_TESTS)\n"
         "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
  add_dependencies(${T_NAME} QelData)
endfunction()

# qel_add_bench(NAME <name> SOURCES <files...> LIBS <libs...>): a benchmark program, never a test.
function(qel_add_bench)
  if(NOT QEL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} QelBenchEnvironment benchmark::benchmark
                                           Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
