# Checks the resources embedded in pairconv.exe: the version information
# that Explorer and PowerShell show, and the application manifest.
# Usage: cmake -DEXE=pairconv.exe -DVERSION=1.2.3 -DDESCRIPTION=... -P check_windows_resources.cmake
if(NOT EXISTS "${EXE}")
  message("no Windows build at ${EXE}: skipped (build the windows preset first)")
  return()
endif()
find_program(WRESTOOL wrestool)
if(NOT WRESTOOL)
  message(FATAL_ERROR "wrestool is needed to read the resources: apt-get install icoutils")
endif()

set(failures "")
macro(missing what)
  string(APPEND failures "\n  ${what}")
endmacro()

execute_process(COMMAND ${WRESTOOL} --list ${EXE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wrestool cannot read ${EXE}")
endif()
if(NOT listing MATCHES "--type=16 --name=1 ")
  missing("a version resource (type 16, id 1)")
endif()
if(NOT listing MATCHES "--type=24 --name=1 ")
  missing("an application manifest (RT_MANIFEST, id 1)")
endif()

# The version resource, as hex digits.
set(version_file ${CMAKE_CURRENT_BINARY_DIR}/pairconv-version.res)
execute_process(COMMAND ${WRESTOOL} --extract --raw --type=16 --name=1 ${EXE}
                OUTPUT_FILE ${version_file})
file(READ ${version_file} version_hex HEX)
file(REMOVE ${version_file})

# VS_FIXEDFILEINFO: its signature and struct version, then the file version
# and the product version, each as two little-endian 32-bit words.
string(REPLACE "." ";" numbers "${VERSION}.0.0.0")
list(GET numbers 0 1 2 3 numbers)
set(words "")
foreach(index 0 2)
  math(EXPR next "${index} + 1")
  list(GET numbers ${index} high)
  list(GET numbers ${next} low)
  math(EXPR word "(${high} << 16) | ${low}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${word}" 2 -1 word)
  string(LENGTH "${word}" length)
  while(length LESS 8)
    string(PREPEND word 0)
    math(EXPR length "${length} + 1")
  endwhile()
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" word "${word}")
  string(APPEND words "${word}")
endforeach()
if(NOT version_hex MATCHES "bd04effe00000100${words}${words}")
  missing("file and product version ${VERSION} in the fixed part")
endif()

# A string of StringFileInfo: the key in UTF-16, its terminator, padding to
# four bytes, then the value and its terminator.
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()
foreach(entry
    "FileVersion=${VERSION}"
    "ProductVersion=${VERSION}"
    "ProductName=pairconv"
    "FileDescription=pairconv - ${DESCRIPTION}"
    "LegalCopyright=Copyright (c) 2026 The pairconv developers"
    "OriginalFilename=pairconv.exe")
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} key)
  math(EXPR equals "${equals} + 1")
  string(SUBSTRING "${entry}" ${equals} -1 value)
  utf16_hex("${key}" key_hex)
  utf16_hex("${value}" value_hex)
  if(NOT version_hex MATCHES "${key_hex}0000(0000)?${value_hex}0000")
    missing("${key} \"${value}\"")
  endif()
endforeach()

execute_process(COMMAND ${WRESTOOL} --extract --raw --type=24 --name=1 ${EXE}
                OUTPUT_VARIABLE manifest)
string(REGEX REPLACE "[ \t\r\n]+" " " manifest "${manifest}")
foreach(part
    "<requestedExecutionLevel level=\"asInvoker\""
    "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>"
    "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"
    "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>"
    "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"
    "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>"
    "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>")
  string(FIND "${manifest}" "${part}" at)
  if(at EQUAL -1)
    missing("the manifest's ${part}")
  endif()
endforeach()
string(REGEX MATCH "<assemblyIdentity [^>]*version=\"([0-9.]+)\"" identity "${manifest}")
if(NOT "${CMAKE_MATCH_1}.0.0.0" MATCHES "^${VERSION}(\\.0)*$")
  missing("the manifest's assembly version ${VERSION}")
endif()

if(failures)
  message(FATAL_ERROR "${EXE} lacks:${failures}")
endif()
message(STATUS "${EXE}: version ${VERSION}, manifest with UTF-8 and long paths")
