# SPDX-License-Identifier: MIT
# The folders an install puts files in, relative to the prefix. An install first notes which of
# them (and of their parents) do not exist yet (RecordFolders.cmake, into install_folders.txt of
# the build folder), and `make uninstall` removes those again once they are empty; every other
# folder stays. An install that puts a file elsewhere fails at its end, so this list cannot fall
# behind the install rules.
set(ZORVIK_INSTALL_FOLDERS
  ${CMAKE_INSTALL_BINDIR}
  ${ZORVIK_HELPER_SUBDIR}
  ${ZORVIK_PLUGIN_SUBDIR}
  ${CMAKE_INSTALL_INCLUDEDIR}/zorvik
  ${CMAKE_INSTALL_MANDIR}/man1
  ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  ${CMAKE_INSTALL_DATADIR}/zsh/site-functions
  ${CMAKE_INSTALL_DATADIR}/applications
  ${CMAKE_INSTALL_DATADIR}/metainfo
  ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(ZORVIK_FOLDERS_RECORD ${PROJECT_BINARY_DIR}/install_folders.txt)

# Runs before the first file is installed.
install(CODE "set(ZORVIK_INSTALL_FOLDERS \"${ZORVIK_INSTALL_FOLDERS}\")
set(ZORVIK_FOLDERS_RECORD \"${ZORVIK_FOLDERS_RECORD}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/RecordFolders.cmake)

# zorvik_check_install_folders(): called after every install rule, so it runs after the last
# file is installed.
function(zorvik_check_install_folders)
  install(CODE [[
    # The manifest names the files without DESTDIR.
    set(prefix "${CMAKE_INSTALL_PREFIX}")
    set(known "")
    foreach(relative IN LISTS ZORVIK_INSTALL_FOLDERS)
      cmake_path(SET folder NORMALIZE "${prefix}/${relative}")
      list(APPEND known "${folder}")
    endforeach()
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      cmake_path(GET file PARENT_PATH folder)
      cmake_path(NORMAL_PATH folder)
      # (list(FIND): an install script runs under the old policies, without if(IN_LIST))
      list(FIND known "${folder}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${file}: its folder is missing from ZORVIK_INSTALL_FOLDERS "
          "(cmake/InstallFolders.cmake), so make uninstall would leave it behind")
      endif()
    endforeach()
  ]])
endfunction()
