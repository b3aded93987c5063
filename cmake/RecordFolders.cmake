# SPDX-License-Identifier: MIT
# Part of every install, before any file: notes the folders that the install is about to create
# (each destination folder that is missing, and its missing parents), added to those an earlier
# install created that are still there. Uninstall.cmake removes them once they are empty. The
# first line is the install's DESTDIR, which install_manifest.txt leaves out of its file names.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(created "")
if(EXISTS "${ZORVIK_FOLDERS_RECORD}")
  file(STRINGS "${ZORVIK_FOLDERS_RECORD}" previous)
  list(FILTER previous EXCLUDE REGEX "^DESTDIR=")
  foreach(folder IN LISTS previous)
    if(IS_DIRECTORY "${folder}")
      list(APPEND created "${folder}")
    endif()
  endforeach()
endif()
foreach(relative IN LISTS ZORVIK_INSTALL_FOLDERS)
  cmake_path(SET folder NORMALIZE "${prefix}/${relative}")
  while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "/")
    list(APPEND created "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" text)
file(WRITE "${ZORVIK_FOLDERS_RECORD}" "DESTDIR=$ENV{DESTDIR}\n${text}\n")
