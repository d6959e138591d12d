# The layering: which folder may include which, taken from the links of the
# folders' libraries and programs. A source file may include its own folder,
# every folder whose library a target that compiles it links, and what those
# link publicly, on down; a header may include what any target of its folder
# may. A library linked PRIVATE is its folder's own business. The check runs
# on every build (cmake/check_layers.cmake) over every folder with a target:
# the source folders, tools/, bench/, fuzz/ and each folder of tests/.

# Records that the target (a library or a program) belongs to a folder: the
# current one, or the folder given as FOLDER (a path from the top of the tree,
# as tests/forms).
function(installer_layer_target target)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "FOLDER" "")
  set(folder ${layer_FOLDER})
  if(NOT folder)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set_property(GLOBAL PROPERTY INSTALLER_FOLDER_OF_${target} ${folder})
  get_property(targets GLOBAL PROPERTY INSTALLER_TARGETS_OF_${folder})
  if(NOT targets)
    set_property(GLOBAL APPEND PROPERTY INSTALLER_LAYERED_FOLDERS ${folder})
  endif()
  set_property(GLOBAL APPEND PROPERTY INSTALLER_TARGETS_OF_${folder} ${target})
endfunction()

# The library of a source folder (the one library among its targets), in the
# variable named by out; empty where the folder has only a program.
function(installer_folder_library_of folder out)
  set(library "")
  get_property(targets GLOBAL PROPERTY INSTALLER_TARGETS_OF_${folder})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "_LIBRARY$")
      set(library ${target})
    endif()
  endforeach()
  set(${out} ${library} PARENT_SCOPE)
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

# The folders the target's own sources may include.
function(installer_target_allowed_folders target out)
  get_property(allowed GLOBAL PROPERTY INSTALLER_FOLDER_OF_${target})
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
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# The project's C++ sources that the target compiles, as absolute paths.
function(installer_target_sources target out)
  set(found)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      if(source MATCHES "\\.cpp$" AND source MATCHES "^${PROJECT_SOURCE_DIR}/")
        list(APPEND found ${source})
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes the table of every folder with a target and of every source those
# targets compile, and checks the sources against it at every build.
function(installer_check_layers)
  get_property(folders GLOBAL PROPERTY INSTALLER_LAYERED_FOLDERS)
  set(table "# Made by cmake/layers.cmake from the links of the folders.\n")
  string(APPEND table "set(folders \"${folders}\")\n")
  set(files)
  set(layered_sources)
  foreach(folder ${folders})
    set(folder_allowed)
    get_property(targets GLOBAL PROPERTY INSTALLER_TARGETS_OF_${folder})
    foreach(target ${targets})
      installer_target_allowed_folders(${target} allowed)
      list(APPEND folder_allowed ${allowed})
      installer_target_sources(${target} sources)
      foreach(source ${sources})
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
        if(NOT name IN_LIST files)
          list(APPEND files ${name})
          set(allowed_file_${name})
        endif()
        list(APPEND allowed_file_${name} ${allowed})
        list(APPEND layered_sources ${source})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES folder_allowed)
    string(APPEND table "set(\"allowed_${folder}\" \"${folder_allowed}\")\n")
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND layered_sources ${headers})
  endforeach()
  string(APPEND table "set(files \"${files}\")\n")
  foreach(name ${files})
    list(REMOVE_DUPLICATES allowed_file_${name})
    string(APPEND table "set(\"allowed_file_${name}\" \"${allowed_file_${name}}\")\n")
  endforeach()
  set(table_file ${PROJECT_BINARY_DIR}/layers_table.cmake)
  file(WRITE ${table_file} "${table}")

  set(stamp ${PROJECT_BINARY_DIR}/layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTABLE=${table_file}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${layered_sources} ${table_file} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layering")
  add_custom_target(layers ALL DEPENDS ${stamp})
endfunction()
