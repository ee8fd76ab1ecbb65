# Adds every folder below the current one that has a CMakeLists.txt, so that a new test,
# benchmark or fuzz folder needs no edit here. MJ_ONLY, when set, limits it to those folders.
function(mj_add_subfolders)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(dir ${list} DIRECTORY)
    if(MJ_ONLY AND NOT dir IN_LIST MJ_ONLY)
      continue()
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
