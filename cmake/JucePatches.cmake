# Some of JUCE 7.0.5's sources are compiled from copies with small patches of ours:
# every file in cmake/patches, applied in the order of their names (each is made
# against the result of those before it). A patch's paths start with the module it
# patches (juce_core/native/..., juce_audio_plugin_client/VST3/...), and one patch
# touches one module. A patch must apply exactly, or configuring stops: a JUCE whose
# sources have changed needs the patches looked at again. A patch that no module
# took stops configuring too.
find_program(QUARN_PATCH_PROGRAM patch REQUIRED)

get_target_property(QUARN_JUCE_MODULES juce::juce_core INTERFACE_JUCE_MODULE_PATH)
file(GLOB QUARN_JUCE_PATCHES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/patches/*.patch")
list(SORT QUARN_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUARN_JUCE_PATCHES})

# The module a patch belongs to, and the files it patches (inside the modules folder).
function(_quarn_patch_module patch module_var files_var)
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ ")
    set(module "")
    set(files "")
    foreach(line IN LISTS targets)
        if(NOT line MATCHES "^\\+\\+\\+ [^/]+/(([^/]+)/[^\t]+)")
            message(FATAL_ERROR "${patch}: \"${line}\" does not name a file inside a JUCE module")
        endif()
        if(module AND NOT module STREQUAL CMAKE_MATCH_2)
            message(FATAL_ERROR "${patch} touches both ${module} and ${CMAKE_MATCH_2}: one patch, one module")
        endif()
        set(module "${CMAKE_MATCH_2}")
        list(APPEND files "${CMAKE_MATCH_1}")
    endforeach()
    set(${module_var} "${module}" PARENT_SCOPE)
    set(${files_var} "${files}" PARENT_SCOPE)
endfunction()

# quarn_patch_juce_module(<module> <folder-var> [<file or folder> ...])
# Copies the named files and folders of a module (paths inside it; the whole module
# when none are named), applies every patch of that module to the copy and sets
# <folder-var> to the folder that holds the result. Files are copied on only when
# they changed, so configuring again rebuilds nothing.
function(quarn_patch_juce_module module out_var)
    set(original "${QUARN_JUCE_MODULES}/${module}")
    set(work "${CMAKE_BINARY_DIR}/juce_patching")
    set(patched "${CMAKE_BINARY_DIR}/juce_patched/${module}")

    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}/${module}")
    set(items ${ARGN})
    if(NOT items)
        file(GLOB items RELATIVE "${original}" "${original}/*")
    endif()
    foreach(item IN LISTS items)
        get_filename_component(destination "${work}/${module}/${item}" DIRECTORY)
        file(COPY "${original}/${item}" DESTINATION "${destination}")
    endforeach()

    foreach(patch IN LISTS QUARN_JUCE_PATCHES)
        _quarn_patch_module("${patch}" patch_module patch_files)
        if(NOT patch_module STREQUAL module)
            continue()
        endif()
        # A changed JUCE source configures again, so the patch is tried on it.
        list(TRANSFORM patch_files PREPEND "${QUARN_JUCE_MODULES}/")
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_files})
        execute_process(
            COMMAND "${QUARN_PATCH_PROGRAM}" -p1 --forward --no-backup-if-mismatch --fuzz=0 --silent -i "${patch}"
            WORKING_DIRECTORY "${work}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to ${original}")
        endif()
        set_property(GLOBAL APPEND PROPERTY QUARN_APPLIED_JUCE_PATCHES "${patch}")
    endforeach()

    file(GLOB_RECURSE results RELATIVE "${work}/${module}" "${work}/${module}/*")
    foreach(file IN LISTS results)
        get_filename_component(directory "${patched}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${directory}")
        file(COPY_FILE "${work}/${module}/${file}" "${patched}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${work}")
    set(${out_var} "${patched}" PARENT_SCOPE)
endfunction()

# Replaces one source of an interface library (JUCE's modules and plug-in clients are
# such libraries; whatever links one compiles its sources).
function(quarn_replace_interface_source target original replacement)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FIND sources "${original}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "${original} was not found among the sources of ${target}: ${sources}")
    endif()
    list(REMOVE_AT sources ${position})
    list(INSERT sources ${position} "${replacement}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# quarn_use_patched_juce_module(<module>)
# Every target that links the module compiles a patched copy of the whole module in
# place of JUCE's: the module's one source and the files it includes come from the
# copy, and its headers stay identical to JUCE's.
function(quarn_use_patched_juce_module module)
    quarn_patch_juce_module(${module} patched)
    quarn_replace_interface_source(${module} "${QUARN_JUCE_MODULES}/${module}/${module}.cpp" "${patched}/${module}.cpp")
endfunction()

# Once the whole tree is configured: every patch was applied to some module.
function(_quarn_check_every_juce_patch_applied)
    get_property(applied GLOBAL PROPERTY QUARN_APPLIED_JUCE_PATCHES)
    foreach(patch IN LISTS QUARN_JUCE_PATCHES)
        if(NOT patch IN_LIST applied)
            _quarn_patch_module("${patch}" module files)
            message(FATAL_ERROR "${patch} patches ${module}, which no part of the build copies")
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quarn_check_every_juce_patch_applied)
