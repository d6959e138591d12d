cmake_minimum_required(VERSION 3.25)
# Fails when a source folder includes a header of a folder it may not stand
# on. TABLE names the folders and, for each, the folders it may include
# (written by cmake/layers.cmake from the links).
include(${TABLE})

set(faults "")
foreach(folder ${folders})
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST allowed_${folder})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND faults "\n  ${name} includes ${used}/, which ${folder}/ may not use")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Layering broken:${faults}")
endif()
file(TOUCH ${STAMP})
