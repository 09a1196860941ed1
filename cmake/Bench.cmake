# bv_bench(<name> SOURCES <files...> [LIBS <targets...>]): a Google Benchmark program in build/bench.
function(bv_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  target_compile_definitions(${name} PRIVATE BV_GAME_DIR="${BV_GAME_DIR}"
                             BV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                                           BUILD_RPATH "${BV_GAME_DIR}")
  set_property(GLOBAL APPEND PROPERTY BV_BENCH_TARGETS ${name})
endfunction()

# bv_fuzz(<name> SOURCES <files...> [LIBS <targets...>] [CORPUS <dir>]): a libFuzzer target.
function(bv_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
                                           BUILD_RPATH "${BV_GAME_DIR}")
  set_property(GLOBAL APPEND PROPERTY BV_FUZZ_TARGETS ${name})
  if(F_CORPUS)
    set_property(GLOBAL APPEND PROPERTY BV_FUZZ_CORPORA "${name}=${F_CORPUS}")
  endif()
endfunction()
