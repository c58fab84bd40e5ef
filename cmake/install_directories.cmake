# Run by `cmake --install` (and by cpack), not at configure time: included by
# the first install rule, with pairconv_install_dirs naming the directories the
# install puts files in, relative to the prefix, but for the zsh completion's,
# and pairconv_datadir the data directory (share).
#
# It sets pairconv_zsh_completions, where the zsh completion goes: Debian's zsh
# searches /usr/share/zsh/vendor-completions for packages (the .deb installs in
# /usr) and /usr/local/share/zsh/site-functions for local installs, and has no
# vendor-completions under /usr/local on its fpath; site-functions under a
# prefix is also where zsh built for that prefix looks.
#
# And it notes which of those directories, and of their parents, are not there
# yet: pairconv_record_install_directories(), the last install rule, writes the
# ones the install made to install_directories.txt in the build directory,
# deepest first, beside install_manifest.txt (with --component C, to
# install_directories_C.txt, as the manifest goes to install_manifest_C.txt).
# So the removal the README gives takes away the directories the install made,
# when they are empty, and never one that was there before it, such as
# /usr/local/share/zsh/site-functions, which Debian's zsh makes, empty. Installs
# into a DESTDIR (a package being made) keep no record.

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(pairconv_zsh_completions ${pairconv_datadir}/zsh/vendor-completions)
else()
  set(pairconv_zsh_completions ${pairconv_datadir}/zsh/site-functions)
endif()

set(pairconv_missing_dirs)
if("$ENV{DESTDIR}" STREQUAL "")
  foreach(dir IN LISTS pairconv_install_dirs pairconv_zsh_completions)
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    while(NOT EXISTS "${dir}")
      list(APPEND pairconv_missing_dirs "${dir}")
      get_filename_component(parent "${dir}" DIRECTORY)
      if(parent STREQUAL dir OR parent STREQUAL "")
        break()
      endif()
      set(dir "${parent}")
    endwhile()
  endforeach()
endif()

# RECORD_DIR: the build directory.
function(pairconv_record_install_directories record_dir)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  if(CMAKE_INSTALL_COMPONENT)
    set(record "${record_dir}/install_directories_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(record "${record_dir}/install_directories.txt")
  endif()
  # An install over an earlier one finds its directories there already: they
  # are still the earlier install's to remove, unless they are gone.
  set(earlier)
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
  endif()
  set(made)
  foreach(dir IN LISTS earlier pairconv_missing_dirs)
    if(IS_DIRECTORY "${dir}")
      list(APPEND made "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES made)
  # A directory sorts after its parents: in descending order it comes first.
  list(SORT made ORDER DESCENDING)
  list(JOIN made "\n" content)
  if(made)
    string(APPEND content "\n")
  endif()
  file(WRITE "${record}" "${content}")
endfunction()
