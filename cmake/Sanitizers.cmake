# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build.
if(BV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Fuzz builds instrument every library the targets link. They are optimised
# with debug information (the fuzz build type) for speed, and keep their
# assertions: -UNDEBUG undoes the build type's -DNDEBUG. Per-cell and
# per-sample inner loops listed in fuzz/coverage-ignore.txt carry no coverage.
if(BV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -UNDEBUG
                      -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()
