# Debian's JUCE drops its bundled FLAC and Ogg Vorbis code and compiles against the
# system libraries instead; whatever links juce_audio_formats must link them too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUARN_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
add_library(quarn_system_codecs INTERFACE)
target_link_libraries(quarn_system_codecs INTERFACE PkgConfig::QUARN_CODECS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
