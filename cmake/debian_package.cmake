# The .deb: its control fields, its maintainer, and what Debian wants in
# /usr/share/doc/pairconv (the license as a machine-readable copyright file and
# a changelog in Debian's format), made at build time from LICENSE and
# CHANGELOG.md. Included for builds that are not for Windows.

# The maintainer, as "Name <address>". Left empty, it is taken the way Debian's
# own tools take it (DEBFULLNAME and DEBEMAIL), else from git.
set(PAIRCONV_MAINTAINER "" CACHE STRING "The .deb's maintainer, as Name <address> (empty: from DEBFULLNAME/DEBEMAIL or git)")
set(pairconv_maintainer "${PAIRCONV_MAINTAINER}")
if(NOT pairconv_maintainer AND NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(pairconv_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
if(NOT pairconv_maintainer)
  find_package(Git QUIET)
endif()
if(NOT pairconv_maintainer AND Git_FOUND)
  foreach(field name email)
    execute_process(COMMAND "${GIT_EXECUTABLE}" config user.${field}
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE git_${field} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endforeach()
  if(git_name AND git_email)
    set(pairconv_maintainer "${git_name} <${git_email}>")
  else()
    # The author of the commit being built.
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 "--format=%an <%ae>"
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE pairconv_maintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT pairconv_maintainer)
  message(NOTICE "No maintainer for the .deb: set PAIRCONV_MAINTAINER to package pairconv")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${pairconv_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Without a maintainer no changelog can be written, and CPack refuses the .deb.
if(NOT pairconv_maintainer)
  return()
endif()
set(pairconv_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/debian-docs)
add_custom_command(
  OUTPUT ${pairconv_doc_dir}/changelog.gz ${pairconv_doc_dir}/copyright
  COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/debian_docs.sh ${PROJECT_SOURCE_DIR} ${pairconv_doc_dir}
          ${PROJECT_NAME} ${PROJECT_VERSION} "${pairconv_maintainer}"
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/debian_docs.sh
  COMMENT "Making the changelog and copyright files for the .deb"
  VERBATIM)
add_custom_target(debian_docs ALL
  DEPENDS ${pairconv_doc_dir}/changelog.gz ${pairconv_doc_dir}/copyright)
install(FILES ${pairconv_doc_dir}/changelog.gz ${pairconv_doc_dir}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
