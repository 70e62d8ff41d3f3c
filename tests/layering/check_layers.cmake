cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes from a folder above its own or from a sibling folder of its
# layer, or when a Qt or Win32 header is included outside a front end and its ui implementation.
# Invoked as: cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
#
# The layers, bottom first; a folder may include from its own folder and from lower layers only.
# The front ends (qt/, win32/) share the top layer and never include each other. A ui
# implementation (ui/qt/, ui/win32/) belongs to ui/ for the rule on folders.
set(layer_digest 0)
set(layer_ui 1)
set(layer_workflows 2)
set(layer_texttools 2)
set(layer_app 3)
set(layer_qt 4)
set(layer_win32 4)
set(folders digest ui workflows texttools app qt win32)
# A toolkit's headers appear only in its front end and its ui implementation: Qt's class headers
# and module folders in qt/ and ui/qt/, the Win32 API's in win32/ and ui/win32/.
set(toolkits qt win32)
set(headers_qt "#[ \t]*include[ \t]*<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)>")
set(headers_win32 "#[ \t]*include[ \t]*<(windows|windowsx|commctrl|commdlg|shellapi|shlobj|shobjidl|uxtheme|winuser)\\.h>")
# The engine's Windows file layer is the one other user of the Win32 API: it reads files through
# the system's own calls, as the POSIX layer does through POSIX.
set(allowed_win32 "^digest/file_io_win32\\.cpp$")
set(allowed_qt "^$")

set(faults "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/([A-Za-z0-9_]+/)?")
                set(target "${CMAKE_MATCH_1}")
                set(target_sub "${CMAKE_MATCH_2}")
                if(DEFINED layer_${target} AND NOT target STREQUAL folder AND
                   NOT layer_${target} LESS layer_${folder})
                    list(APPEND faults "${file}: ${line} (${target}/ is not below ${folder}/)")
                endif()
                # Only a front end reaches into a ui implementation, and only its own.
                if(target STREQUAL "ui" AND target_sub MATCHES "^(qt|win32)/$")
                    string(REGEX REPLACE "/$" "" toolkit "${target_sub}")
                    if(NOT file MATCHES "^(${toolkit}|ui/${toolkit})/")
                        list(APPEND faults
                             "${file}: ${line} (only ${toolkit}/ uses ui/${toolkit}/)")
                    endif()
                endif()
            endif()
            foreach(toolkit IN LISTS toolkits)
                if(line MATCHES "${headers_${toolkit}}" AND NOT file MATCHES "^(ui/)?${toolkit}/"
                   AND NOT file MATCHES "${allowed_${toolkit}}")
                    list(APPEND faults "${file}: ${line} (only ${toolkit}/ and ui/${toolkit}/ use it)")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "Includes against the layering:\n  ${report}")
endif()
message(STATUS "Every include points down the layers")
