# JUCE 7.0.5's VST 3 client is compiled from a copy of the JUCE package's source with
# small patches of ours, the files of cmake/patches that name the client's files,
# applied as cmake/JucePatches.cmake says (in the order of their names):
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
get_target_property(_quarn_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_quarn_client "${_quarn_modules}/juce_audio_plugin_client")
quarn_patch_juce_module(juce_audio_plugin_client _quarn_patched juce_audio_plugin_client_VST3.cpp VST3)

# The plug-in's VST 3 target takes its client source from JUCE's interface library.
quarn_replace_interface_source(juce_audio_plugin_client_VST3 "${_quarn_client}/juce_audio_plugin_client_VST3.cpp"
                               "${_quarn_patched}/juce_audio_plugin_client_VST3.cpp")
# The client's own headers stay JUCE's (they guard against a second copy only by
# path): its "../utility/..." includes find them through the original folder.
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${_quarn_client}/VST3")
