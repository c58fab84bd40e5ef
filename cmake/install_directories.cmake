# Run by `cmake --install` (and by cpack), not at configure time: included by
# the first install rule, with pairconv_datadir the data directory (share).
#
# It sets pairconv_zsh_completions, where the zsh completion goes: Debian's zsh
# searches /usr/share/zsh/vendor-completions for packages (the .deb installs in
# /usr) and /usr/local/share/zsh/site-functions for local installs, and has no
# vendor-completions under /usr/local on its fpath; site-functions under a
# prefix is also where zsh built for that prefix looks.

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(pairconv_zsh_completions ${pairconv_datadir}/zsh/vendor-completions)
else()
  set(pairconv_zsh_completions ${pairconv_datadir}/zsh/site-functions)
endif()
