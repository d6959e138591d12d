cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header of a folder it may not stand on.
# TABLE names the folders and, for each, the folders its headers may include,
# and each source compiled with the folders it may include (written by
# cmake/layers.cmake from the links). A folder is named as its includes name
# it: base/, or tests/support/ inside the tests.
include(${TABLE})

set(faults "")
function(check_includes source allowed)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"(tests/[a-z_]+|[a-z_]+)/.*" "\\1" used "${line}")
    if(NOT used IN_LIST allowed)
      string(APPEND faults "\n  ${source} includes ${used}/, which it may not use")
    endif()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

foreach(folder ${folders})
  file(GLOB headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    check_includes(${header} "${allowed_${folder}}")
  endforeach()
endforeach()
foreach(source ${files})
  check_includes(${source} "${allowed_file_${source}}")
endforeach()
if(faults)
  message(FATAL_ERROR "Layering broken:${faults}")
endif()
file(TOUCH ${STAMP})
