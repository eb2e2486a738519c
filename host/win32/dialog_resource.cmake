# A Windows deliverable carries its dialog as a DIALOGEX resource, written
# at build time from the effect's own avxDialogTemplate, so that the resource
# and the template the other hosts lay out can never differ.
#
#   avx_dialog_resource(<target> <source>)
#
# <source> holds one avxDialogTemplate whose last field names its resource,
# its controls in one avxDialogControl array, and their ids as "kName = 1234"
# constants. Run as a script (-P) it writes the resource script.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  function(avx_dialog_resource target source)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(name ${source} NAME_WE)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    add_custom_command(OUTPUT ${rc}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${rc} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      DEPENDS ${source} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      COMMENT "Writing the dialog resource of ${name}")
    target_sources(${target} PRIVATE ${rc})
  endfunction()
  return()
endif()

function(fail message)
  message(FATAL_ERROR "${SOURCE}: ${message}")
endfunction()

# Texts with semicolons or escaped quotes are not read: the counts below
# then differ and the build stops.
file(READ ${SOURCE} text)

# The ids controls are addressed by: the well-known buttons and the file's constants.
set(id_avxIdOK 1)
set(id_avxIdCancel 2)
string(REGEX MATCHALL "k[A-Za-z0-9_]+ = -?[0-9]+" constants "${text}")
foreach(c ${constants})
  string(REGEX MATCH "^([A-Za-z0-9_]+) = (-?[0-9]+)$" _ "${c}")
  set(id_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
function(resolve name out)
  if(name MATCHES "^-?[0-9]+$")
    set(${out} ${name} PARENT_SCOPE)
  elseif(DEFINED id_${name})
    set(${out} ${id_${name}} PARENT_SCOPE)
  else()
    fail("no value for the id ${name}")
  endif()
endfunction()

# The dialog: caption, font, point size, width, height, ..., resource.
string(REGEX MATCHALL "avxDialogTemplate [A-Za-z0-9_]+ = {[^}]*}" dialogs "${text}")
list(LENGTH dialogs count)
if(NOT count EQUAL 1)
  fail("expected one avxDialogTemplate, found ${count}")
endif()
if(NOT dialogs MATCHES "{[ \n]*\"([^\"]*)\", \"([^\"]*)\", ([0-9]+), ([0-9]+), ([0-9]+),.*, ([A-Za-z0-9_]+),?[ \n]*}$")
  fail("the dialog template is not laid out as {\"caption\", \"font\", size, width, height, controls, count, resource}")
endif()
set(caption "${CMAKE_MATCH_1}")
set(font "${CMAKE_MATCH_2}")
set(points ${CMAKE_MATCH_3})
set(width ${CMAKE_MATCH_4})
set(height ${CMAKE_MATCH_5})
resolve(${CMAKE_MATCH_6} resource)
if(resource LESS 1 OR resource GREATER 65535)
  fail("the dialog names no resource (${resource})")
endif()

# The controls, one {id, kind, "text", x, y, width, height, style} each.
if(NOT text MATCHES "avxDialogControl [A-Za-z0-9_]+\\[\\] = {([^;]*)};")
  fail("no avxDialogControl array, or a text in it with a semicolon")
endif()
set(block "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "{" opened "${block}")
set(control_pattern "{([-A-Za-z0-9_]+), (avxControl[A-Za-z]+), \"([^\"]*)\", (-?[0-9]+), (-?[0-9]+), (-?[0-9]+), (-?[0-9]+), ([^}]*)}")
string(REGEX MATCHALL "${control_pattern}" controls "${block}")
list(LENGTH opened expected)
list(LENGTH controls found)
if(NOT expected EQUAL found)
  fail("read ${found} of ${expected} controls")
endif()

# Windows classes and styles for the layer's control kinds, as
# host/win32/dialog.cpp lays out a template in memory.
set(body "")
foreach(c ${controls})
  string(REGEX MATCH "^${control_pattern}$" _ "${c}")
  resolve(${CMAKE_MATCH_1} id)
  set(kind ${CMAKE_MATCH_2})
  set(label "${CMAKE_MATCH_3}")
  set(box "${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}, ${CMAKE_MATCH_7}")
  set(flags "${CMAKE_MATCH_8}")
  if(kind STREQUAL "avxControlGroupBox")
    set(class Button)
    set(style "BS_GROUPBOX")
  elseif(kind STREQUAL "avxControlButton")
    set(class Button)
    set(style "BS_PUSHBUTTON | WS_TABSTOP")
  elseif(kind STREQUAL "avxControlDefaultButton")
    set(class Button)
    set(style "BS_DEFPUSHBUTTON | WS_TABSTOP")
  elseif(kind STREQUAL "avxControlDropList")
    set(class ComboBox)
    set(style "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP")
    if(flags MATCHES "avxStyleSorted")
      string(APPEND style " | CBS_SORT")
    endif()
  elseif(kind STREQUAL "avxControlTextCentred")
    set(class Static)
    set(style "SS_CENTER")
  elseif(kind STREQUAL "avxControlText")
    set(class Static)
    set(style "SS_LEFT")
  else()
    fail("unknown control kind ${kind}")
  endif()
  string(APPEND body "    CONTROL \"${label}\", ${id}, \"${class}\", WS_CHILD | WS_VISIBLE | ${style}, ${box}\n")
endforeach()

file(WRITE ${OUTPUT} "// Written from ${SOURCE} when it changes; edit the template there.
#include <windows.h>

${resource} DIALOGEX 0, 0, ${width}, ${height}
STYLE DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION \"${caption}\"
FONT ${points}, \"${font}\"
BEGIN
${body}END
")
