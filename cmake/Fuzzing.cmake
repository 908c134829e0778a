# libFuzzer build: -DQUARN_FUZZ=ON with clang. Every object (JUCE's too) gets the
# fuzzer's coverage instrumentation, and address and undefined-behaviour checks
# unless other sanitizers are asked for.
option(QUARN_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(QUARN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUARN_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(NOT QUARN_SANITIZE)
        set(QUARN_SANITIZE "address;undefined" CACHE STRING "" FORCE)
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
