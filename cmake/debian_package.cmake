# The .deb: its control fields, its maintainer, and what Debian wants in
# /usr/share/doc/pairconv (the license as a machine-readable copyright file and
# a changelog in Debian's format), made at build time from LICENSE and
# CHANGELOG.md. Included for builds that are not for Windows.

# The maintainer is the project, so that the package is the same whoever
# builds it.
set(pairconv_maintainer "The pairconv developers <pairconv@users.noreply.invalid>")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${pairconv_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# cpack -G DEB needs file and dpkg-shlibdeps (package dpkg-dev) to find the
# libraries the program needs; without them it would make a .deb with no
# Depends. The check runs when cpack does.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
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
