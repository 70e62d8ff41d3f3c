cmake_minimum_required(VERSION 3.25)
# The layering check itself, on planted trees: each case writes one file with one include into a
# fresh tree and runs check_layers.cmake over it, which must pass or fail as the case says.
# Invoked as: cmake -DCHECK=<check_layers.cmake> -DWORK_DIR=<scratch folder> -P check_rules.cmake

# file|include line|PASS or FAIL
set(cases
    "app/routes.cpp|#include \"workflows/verify.h\"|PASS"
    "qt/builder.cpp|#include \"app/dispatch.h\"|PASS"
    "qt/builder.cpp|#include <QWidget>|PASS"
    "qt/builder.cpp|#include \"ui/qt/text.h\"|PASS"
    "ui/qt/ops.cpp|#include <QtWidgets/QLabel>|PASS"
    "win32/builder.cpp|#include <windows.h>|PASS"
    "ui/win32/ops.cpp|#include <commctrl.h>|PASS"
    "app/routes.cpp|#include <QString>|FAIL"
    "app/routes.cpp|#include <windows.h>|FAIL"
    "workflows/verify.cpp|#include <QtCore/QString>|FAIL"
    "ui/ids.h|#include <windows.h>|FAIL"
    "win32/builder.cpp|#include <QWidget>|FAIL"
    "qt/builder.cpp|#include <windows.h>|FAIL"
    "ui/qt/ops.cpp|#include <windows.h>|FAIL"
    "app/routes.cpp|#include \"qt/main_window.h\"|FAIL"
    "workflows/verify.cpp|#include \"app/dispatch.h\"|FAIL"
    "texttools/actions.cpp|#include \"workflows/verify.h\"|FAIL"
    "ui/ids.h|#include \"workflows/verify.h\"|FAIL"
    "digest/sha1.cpp|#include \"ui/ids.h\"|FAIL"
    "qt/builder.cpp|#include \"win32/builder.h\"|FAIL"
    "win32/builder.cpp|#include \"qt/main_window.h\"|FAIL"
    "win32/builder.cpp|#include \"ui/qt/text.h\"|FAIL"
    "app/routes.cpp|#include \"ui/qt/text.h\"|FAIL"
)

set(failures "")
set(n 0)
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 include)
    list(GET parts 2 expected)
    math(EXPR n "${n} + 1")
    set(tree "${WORK_DIR}/case${n}")
    file(REMOVE_RECURSE "${tree}")
    file(WRITE "${tree}/${file}" "${include}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        set(outcome PASS)
    else()
        set(outcome FAIL)
    endif()
    if(NOT outcome STREQUAL expected)
        list(APPEND failures "${file}: ${include}: ${outcome}, expected ${expected}")
    endif()
    file(REMOVE_RECURSE "${tree}")
endforeach()

if(failures)
    list(JOIN failures "\n  " report)
    message(FATAL_ERROR "The layering check judged planted includes wrongly:\n  ${report}")
endif()
message(STATUS "The layering check judged all ${n} planted includes rightly")
