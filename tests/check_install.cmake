# Installs a build into a scratch prefix and checks that the program, its man
# page, its completion for bash, zsh and fish, and its README, license and
# changelog land where a packager expects them, and that the man page holds
# its sections.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/pairconv share/man/man1/pairconv.1.gz
             share/bash-completion/completions/pairconv
             share/zsh/vendor-completions/_pairconv
             share/fish/vendor_completions.d/pairconv.fish
             share/doc/pairconv/README.md
             share/doc/pairconv/copyright share/doc/pairconv/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/pairconv.1.gz"
                OUTPUT_VARIABLE page RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the man page is not gzip-compressed: ${result}")
endif()
# The options come from --help, the copyright from --version, the rest from
# man/pairconv.h2m.
foreach(expected
    "work in DIR instead of the current directory"
    ".SH COPYRIGHT\nCopyright"
    ".SH FILES\n"
    ".I .info.tmp.PID.N\n"
    ".SH EXAMPLES\n"
    ".B pairconv \\-\\-undo \\-\\-resume \\-\\-count=auto\n"
    ".SH \"SEE ALSO\"\n.BR mv (1),\n.BR rename (2)")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the man page lacks '${expected}':\n${page}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
