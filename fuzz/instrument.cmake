# Included before the sources are added when MAROVIA_BUILD_FUZZERS is on: every
# library of the build, the core included, gets libFuzzer's coverage and the
# address and undefined-behaviour checks. An undefined-behaviour report aborts,
# so the fuzzer keeps it as a crash.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzzers need clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
