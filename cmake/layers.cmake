# The layering: which folder may include which, taken from the links of the
# folders' libraries and programs. A folder may include itself, every folder
# whose library one of its targets links, and what those link publicly, on
# down; a library linked PRIVATE is its folder's own business. The check runs
# on every build (cmake/check_layers.cmake).

# Records that the target (a library or a program) is the current folder's.
function(installer_layer_target target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_property(GLOBAL PROPERTY INSTALLER_FOLDER_OF_${target} ${folder})
  set_property(GLOBAL APPEND PROPERTY INSTALLER_TARGETS_OF_${folder} ${target})
endfunction()

# Appends to the list named by out the folders of the target's public links,
# on down.
function(installer_public_folders target out)
  set(found ${${out}})
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link ${links})
    # A private link of a static library reaches its users only for the link.
    if(link MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${link})
      continue()
    endif()
    get_property(folder GLOBAL PROPERTY INSTALLER_FOLDER_OF_${link})
    if(folder AND NOT folder IN_LIST found)
      list(APPEND found ${folder})
      installer_public_folders(${link} found)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The folders the folder may include.
function(installer_allowed_folders folder out)
  set(allowed ${folder})
  get_property(targets GLOBAL PROPERTY INSTALLER_TARGETS_OF_${folder})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link ${links})
      if(NOT TARGET ${link})
        continue()
      endif()
      get_property(used GLOBAL PROPERTY INSTALLER_FOLDER_OF_${link})
      if(used)
        if(NOT used IN_LIST allowed)
          list(APPEND allowed ${used})
        endif()
        installer_public_folders(${link} allowed)
      endif()
    endforeach()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Writes the table of every folder of INSTALLER_FOLDERS and checks the
# sources against it at every build.
function(installer_check_layers)
  set(table "# Made by cmake/layers.cmake from the links of the folders.\n")
  string(APPEND table "set(folders \"${INSTALLER_FOLDERS}\")\n")
  foreach(folder ${INSTALLER_FOLDERS})
    installer_allowed_folders(${folder} allowed)
    string(APPEND table "set(allowed_${folder} \"${allowed}\")\n")
  endforeach()
  set(table_file ${PROJECT_BINARY_DIR}/layers_table.cmake)
  file(WRITE ${table_file} "${table}")

  set(layered_sources)
  foreach(folder ${INSTALLER_FOLDERS})
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND layered_sources ${sources})
  endforeach()
  set(stamp ${PROJECT_BINARY_DIR}/layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTABLE=${table_file}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${layered_sources} ${table_file} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layering")
  add_custom_target(layers ALL DEPENDS ${stamp})
endfunction()
