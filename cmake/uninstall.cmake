# Removes what the last `cmake --install` of a build folder put in place:
#   cmake -D MANIFEST=BUILD/install_manifest.txt -D DESTDIR_RECORD=FILE -P uninstall.cmake
# CMake's manifest lists each file where it belongs once installed, without
# the DESTDIR that staged it; the install records that DESTDIR in
# DESTDIR_RECORD, and the files are removed under it. A DESTDIR in the
# environment must be that one, so that removing a staged copy never
# touches the installed system's files of the same names.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: no ${MANIFEST} (run `cmake --install` first)")
endif()
set(destdir "")
if(EXISTS "${DESTDIR_RECORD}")
  file(READ "${DESTDIR_RECORD}" destdir)
endif()
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL destdir)
  if(destdir STREQUAL "")
    set(installed "without DESTDIR")
  else()
    set(installed "with DESTDIR=${destdir}")
  endif()
  message(FATAL_ERROR "DESTDIR=$ENV{DESTDIR}, but the last install was made ${installed}; nothing removed")
endif()

file(STRINGS "${MANIFEST}" files)
set(folders "")
foreach(file IN LISTS files)
  set(path "${destdir}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "could not remove ${path}")
    endif()
  else()
    message(STATUS "Not there: ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
# Folders of the program's own name (share/doc/kmitocet) go with their
# last file; shared ones (bin, man1) stay, as other programs use them.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "kmitocet" AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(NOT left)
      message(STATUS "Removing: ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
