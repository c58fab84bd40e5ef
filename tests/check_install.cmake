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
             share/zsh/site-functions/_pairconv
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
    ".SH \"THE COUNT\"\n"
    ".SH \"INTERRUPTED RUNS\"\n"
    ".SH \"EXIT STATUS\"\n.TP\n.B 0\n"
    ".B 128+N\n"
    ".SH GUARANTEES\n"
    ".SH FILES\n"
    ".I .info.tmp.PID.N\n"
    ".SH EXAMPLES\n"
    ".B pairconv \\-\\-undo \\-\\-resume \\-\\-count=auto\n"
    # The recovery commands whole, each on a line of its own, unfilled.
    ".nf\npairconv \\-\\-resume \\-\\-count=2000\npairconv \\-\\-undo \\-\\-resume \\-\\-count=2000\n.fi\n"
    ".SH \"SEE ALSO\"\n.BR mv (1),\n.BR rename (2)")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the man page lacks '${expected}':\n${page}")
  endif()
endforeach()
# The exit statuses and the example that end --help have sections of their
# own, so the description skips them (.ig up to ..): a skip that is never
# closed would swallow the rest of the page.
string(REGEX MATCHALL "\n\\.ig\n" skips "${page}")
string(REGEX MATCHALL "\n\\.\\.\n" ends "${page}")
list(LENGTH skips skip_count)
list(LENGTH ends end_count)
string(FIND "${page}" ".ig\n.SS \"Exit status:\"" skip_at)
string(REGEX MATCH "\n\\.\\.\n\\.SH \"THE COUNT\"" end_match "${page}")
if(NOT skip_count EQUAL 1 OR NOT end_count EQUAL 1 OR skip_at EQUAL -1 OR NOT end_match)
  message(FATAL_ERROR "the man page does not skip exactly the exit statuses and the example of --help:\n${page}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
