# Installs a build into a scratch prefix and checks that the program and its
# man page land where a packager expects them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/pairconv share/man/man1/pairconv.1)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ "${PREFIX}/share/man/man1/pairconv.1" page)
if(NOT page MATCHES "work in DIR instead of the current directory")
  message(FATAL_ERROR "the man page does not describe the options")
endif()
file(REMOVE_RECURSE "${PREFIX}")
