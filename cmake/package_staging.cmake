# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it staged, before it
# packs them: what the package holds must depend neither on the umask of
# whoever packages nor on when.
#
# The folders cpack and the install made carry the umask's modes (0700
# under umask 077); a package's are 0755.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
# cpack dates every file of the package SOURCE_DATE_EPOCH, when set; the
# release's date, in its NEWS, is the package's whatever the builder's.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KMITOCET_RELEASE_EPOCH}")
