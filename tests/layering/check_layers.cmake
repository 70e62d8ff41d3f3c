cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes from a folder above its own, or from a sibling folder, or
# when a folder that must stay free of the toolkit includes a Qt header.
# Invoked as: cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
#
# The layers, bottom first; a folder may include from its own folder and from lower layers only.
set(layer_digest 0)
set(layer_ui 1)
set(layer_workflows 2)
set(layer_texttools 2)
set(layer_shell 3)
set(folders digest ui workflows texttools shell)
# Plain C++ folders: the widget operations' interface and everything that uses only it. The Qt
# implementation of ui/ lives in ui/qt/, which the rule below leaves out.
set(toolkit_free digest ui workflows texttools)

set(faults "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
                set(target "${CMAKE_MATCH_1}")
                if(DEFINED layer_${target})
                    if(NOT target STREQUAL folder AND
                       NOT layer_${target} LESS layer_${folder})
                        list(APPEND faults "${file}: ${line} (${target}/ is not below ${folder}/)")
                    endif()
                endif()
            endif()
            if(line MATCHES "#[ \t]*include[ \t]*<Q[A-Za-z]*>" AND folder IN_LIST toolkit_free
               AND NOT file MATCHES "^ui/qt/")
                list(APPEND faults "${file}: ${line} (${folder}/ uses no toolkit)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "Includes against the layering:\n  ${report}")
endif()
message(STATUS "Every include points down the layers")
