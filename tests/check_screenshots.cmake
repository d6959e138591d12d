# Takes the screen pictures into OUT and fails when one differs from the
# committed picture in DOCS.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${SCREENSHOTS} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "screenshots failed: ${result}")
endif()
foreach(file ${FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${file} ${DOCS}/${file}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "docs/${file} no longer shows the program: "
                        "take the pictures anew with `cmake --build build --target update-screenshots`")
  endif()
endforeach()
