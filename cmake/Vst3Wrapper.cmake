# JUCE 7.0.5's VST 3 client is compiled from a copy of the JUCE package's source with
# small patches of ours, every file in cmake/patches, applied in the order of their
# names (each is made against the result of those before it):
# - 10-vst3-state-footer.patch: the client reads a size from the end of the state bytes a
#   host hands back and uses it unchecked; our checked reading goes in front of JUCE's
#   arithmetic (see source/presets/HostStateFooter.h).
# - 20-vst3-values-after-load.patch: after a program or preset load the host is told to
#   read every value again, instead of receiving the values as edits of its own or
#   not at all (see source/processor/HostPatchNotice.h).
# - 30-vst3-finite-host-values.patch: a parameter value from the host that is not a finite
#   number (from the edit controller or in process()'s parameter changes) is refused,
#   so the parameter, the program and the MIDI controllers keep their last good values.
# A patch must apply exactly, or configuring stops: a JUCE whose client has changed
# needs the patches looked at again.
find_program(QUARN_PATCH_PROGRAM patch REQUIRED)

get_target_property(_quarn_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_quarn_client "${_quarn_modules}/juce_audio_plugin_client")
file(GLOB _quarn_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/patches/*.patch")
list(SORT _quarn_patches)
set(_quarn_work "${CMAKE_BINARY_DIR}/juce_client_patching")
set(_quarn_patched "${CMAKE_BINARY_DIR}/juce_client_patched/juce_audio_plugin_client")

file(REMOVE_RECURSE "${_quarn_work}")
file(MAKE_DIRECTORY "${_quarn_work}/juce_audio_plugin_client")
file(COPY "${_quarn_client}/juce_audio_plugin_client_VST3.cpp" "${_quarn_client}/VST3"
     DESTINATION "${_quarn_work}/juce_audio_plugin_client")
foreach(_quarn_patch IN LISTS _quarn_patches)
    execute_process(
        COMMAND "${QUARN_PATCH_PROGRAM}" -p1 --forward --no-backup-if-mismatch --fuzz=0 --silent -i "${_quarn_patch}"
        WORKING_DIRECTORY "${_quarn_work}"
        RESULT_VARIABLE _quarn_patch_result)
    if(NOT _quarn_patch_result EQUAL 0)
        message(FATAL_ERROR "${_quarn_patch} does not apply to ${_quarn_client}/VST3/juce_VST3_Wrapper.cpp")
    endif()
endforeach()

# Copied on only when changed, so configuring again does not rebuild the client.
file(GLOB_RECURSE _quarn_patched_files RELATIVE "${_quarn_work}/juce_audio_plugin_client"
     "${_quarn_work}/juce_audio_plugin_client/*")
foreach(_file IN LISTS _quarn_patched_files)
    get_filename_component(_dir "${_quarn_patched}/${_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${_dir}")
    file(COPY_FILE "${_quarn_work}/juce_audio_plugin_client/${_file}" "${_quarn_patched}/${_file}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${_quarn_work}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_quarn_patches} "${_quarn_client}/VST3/juce_VST3_Wrapper.cpp")

# The plug-in's VST 3 target takes its client source from JUCE's interface library.
get_target_property(_quarn_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(_quarn_sources "")
set(_quarn_replaced FALSE)
foreach(_source IN LISTS _quarn_client_sources)
    if(_source STREQUAL "${_quarn_client}/juce_audio_plugin_client_VST3.cpp")
        set(_source "${_quarn_patched}/juce_audio_plugin_client_VST3.cpp")
        set(_quarn_replaced TRUE)
    endif()
    list(APPEND _quarn_sources "${_source}")
endforeach()
if(NOT _quarn_replaced)
    message(FATAL_ERROR "JUCE's VST 3 client source was not found among ${_quarn_client_sources}")
endif()
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_quarn_sources}")
# The client's own headers stay JUCE's (they guard against a second copy only by
# path): its "../utility/..." includes find them through the original folder.
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${_quarn_client}/VST3")
