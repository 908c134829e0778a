# Sanitizer builds instrument everything compiled in the tree (JUCE's modules too,
# so that its containers and locks are seen by TSan) and link the runtime.
if(QUARN_SANITIZE)
    string(REPLACE ";" "," _quarn_san "${QUARN_SANITIZE}")
    add_compile_options(-fsanitize=${_quarn_san} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${_quarn_san})
    if(_quarn_san MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined -fno-sanitize=vptr)
    endif()
endif()
