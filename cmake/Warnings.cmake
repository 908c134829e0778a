# Our own sources build with -Werror; JUCE's module sources (compiled into the same
# targets) must not, since GCC 12 warns falsely in them.
function(quarn_own_code_flags target)
    get_target_property(srcs ${target} SOURCES)
    foreach(src IN LISTS srcs)
        if(src MATCHES "^${CMAKE_SOURCE_DIR}/(source|tests|host|bench)/" OR NOT IS_ABSOLUTE "${src}")
            if(src MATCHES "\\.cpp$")
                set_property(SOURCE ${src} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                    -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
            endif()
        endif()
    endforeach()
endfunction()
