# Sanitizer builds instrument everything compiled in the tree (JUCE's modules too,
# so that its containers and locks are seen by TSan) and link the runtime.
#
# UBSan checks stay recoverable so that the runtime can honour the suppression file
# (a non-recoverable check aborts before suppressions are consulted); the test
# binaries make every report that is not suppressed fatal through their built-in
# sanitizer options (tests/robustness/SanitizerOptions.cpp), so a fault still stops
# the run. The suppression files live in tests/robustness/sanitizers and explain
# each entry.
if(QUARN_SANITIZE)
    string(REPLACE ";" "," _quarn_san "${QUARN_SANITIZE}")
    add_compile_options(-fsanitize=${_quarn_san} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${_quarn_san})
    if(_quarn_san MATCHES "undefined")
        add_compile_options(-fno-sanitize=vptr)
    endif()
    # Given to the test binaries only, so JUCE's objects stay the same (and cached).
    set(QUARN_SANITIZER_SUPPRESSIONS "${CMAKE_CURRENT_SOURCE_DIR}/tests/robustness/sanitizers")
endif()
