# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
  # Without these cpack makes a .deb all the same, but one without Depends.
  foreach(tool file dpkg-shlibdeps)
    find_program(pairconv_${tool} ${tool})
    if(NOT pairconv_${tool})
      message(FATAL_ERROR "cpack -G DEB needs ${tool} to find the program's dependencies: "
                          "apt-get install file dpkg-dev (or run scripts/package)")
    endif()
  endforeach()
endif()
