# The Windows program's embedded resources (version information and the
# application manifest). Included for Windows builds only.
enable_language(RC)

# Windows versions have four numbers; a missing tweak is 0.
set(_pairconv_tweak 0)
if(PROJECT_VERSION_TWEAK)
  set(_pairconv_tweak ${PROJECT_VERSION_TWEAK})
endif()
set(PAIRCONV_RC_VERSION
  "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${_pairconv_tweak}")
set(PAIRCONV_RC_DOTTED_VERSION
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${_pairconv_tweak}")

# The processor the program is built for: in the ZIP's name (x86_64, x86)
# and in the manifest's assembly identity (amd64, x86).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PAIRCONV_WINDOWS_ARCHITECTURE x86_64)
  set(PAIRCONV_MANIFEST_ARCHITECTURE amd64)
else()
  set(PAIRCONV_WINDOWS_ARCHITECTURE x86)
  set(PAIRCONV_MANIFEST_ARCHITECTURE x86)
endif()

set(PAIRCONV_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/pairconv.exe.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/pairconv.exe.manifest.in
  ${PAIRCONV_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/pairconv.rc.in
  ${CMAKE_CURRENT_BINARY_DIR}/pairconv.rc @ONLY)
target_sources(pairconv PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/pairconv.rc)
# The .rc names the manifest by path: a changed manifest rebuilds the resources.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/pairconv.rc
  PROPERTIES OBJECT_DEPENDS ${PAIRCONV_MANIFEST_FILE})
