# CI builds a fresh clone every time: ccache only hits across clones when paths are
# made relative (base dir), the working directory is not hashed, and JUCE's
# __DATE__/__TIME__ uses are not allowed to defeat the cache.
find_program(QUARN_CCACHE ccache)
if(QUARN_CCACHE)
    set(ENV{CCACHE_BASEDIR} "${CMAKE_SOURCE_DIR}")
    set(QUARN_CCACHE_LAUNCHER
        ${CMAKE_COMMAND} -E env
            CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
            CCACHE_NOHASHDIR=1
            CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,pch_defines,system_headers
            ${QUARN_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${QUARN_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QUARN_CCACHE_LAUNCHER})
endif()
