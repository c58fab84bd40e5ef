# Installs a build into a scratch prefix and checks that the program, its man
# page, its completion for bash, zsh and fish, and its README, license,
# changelog and documents land where a packager expects them, that the
# README's links to the documents lead to them there, and that the man page
# holds its sections. Then removes the install as the README says, and checks that
# the prefix is left as it was: every directory the install made is gone, and
# every one that was there before it is still there, even empty.
file(REMOVE_RECURSE "${PREFIX}")
# As on Debian: /usr/local/bin and /usr/local/share/man are there, empty, and
# so is /usr/local/share/zsh/site-functions once zsh is installed.
set(before bin share share/man share/zsh share/zsh/site-functions)
foreach(dir IN LISTS before)
  file(MAKE_DIRECTORY "${PREFIX}/${dir}")
endforeach()
# --component: the manifest and the list of the directories made go to
# install_manifest_Unspecified.txt and install_directories_Unspecified.txt,
# leaving the build's own to a real install.
set(made "${BUILD_DIR}/install_directories_Unspecified.txt")
file(REMOVE "${made}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                        --component Unspecified
                RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
# The files installed, as the manifest lists them; read from the output, since
# the completion tests' installs into a DESTDIR write the same manifest.
string(REGEX MATCHALL "-- Installing: [^\n]*" installed "${output}")
list(TRANSFORM installed REPLACE "^-- Installing: " "")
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
# Every document of docs/, byte for byte, beside the README, and where the
# installed README's relative links to them lead.
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(doc "${PREFIX}/share/doc/pairconv")
file(GLOB documents RELATIVE "${source}" "${source}/docs/*.md")
if(NOT documents)
  message(FATAL_ERROR "no docs/*.md in ${source}")
endif()
foreach(document IN LISTS documents)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${source}/${document}" "${doc}/${document}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "not installed as it is in the sources: share/doc/pairconv/${document}")
  endif()
endforeach()
file(READ "${doc}/README.md" readme)
# A link's target, from its opening parenthesis (a "]" in an item of a list
# would hide the semicolons after it).
string(REGEX MATCHALL [[\(docs/[^)#]*]] links "${readme}")
if(NOT links)
  message(FATAL_ERROR "the installed README links to no document of docs/")
endif()
foreach(link IN LISTS links)
  string(SUBSTRING "${link}" 1 -1 link)
  if(NOT EXISTS "${doc}/${link}")
    message(FATAL_ERROR "the installed README links to ${link}, not installed beside it")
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

# The README's removal: the files, then the directories made, when empty.
file(REMOVE ${installed})
execute_process(
  COMMAND sh -c [[xargs -r -d '\n' rmdir --ignore-fail-on-non-empty -- < "$1"]] sh "${made}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "removing the install failed: ${result}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT left)
list(SORT before)
if(NOT left STREQUAL before)
  message(FATAL_ERROR "after its removal the install leaves\n  ${left}\nnot as before it\n  ${before}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
