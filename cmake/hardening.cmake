# Hardens the program the way Debian hardens its own: the flags of
# dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS=hardening=+all (fortified
# functions, the strong stack protector, format checks, full RELRO with
# BIND_NOW, PIE), plus stack clash protection and control-flow protection,
# which Debian 12's dpkg does not add yet. Included for builds on Linux with
# PAIRCONV_HARDEN on. Without dpkg-buildflags (package dpkg-dev) the same
# flags are used as Debian 12 gives them.

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(pairconv_hardening_${kind} UNIX_COMMAND "${flags}")
  endforeach()
else()
  message(NOTICE "dpkg-buildflags not found: hardening with Debian 12's flags as built in "
                 "(apt-get install dpkg-dev to take them from dpkg)")
  set(pairconv_hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(pairconv_hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(pairconv_hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()

# The build type chooses optimization and debug information, and
# PAIRCONV_REPRODUCIBLE the path mapping: only the hardening is taken.
list(FILTER pairconv_hardening_CXXFLAGS EXCLUDE REGEX "^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "PAIRCONV_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    list(APPEND pairconv_hardening_CXXFLAGS ${flag})
  endif()
endforeach()
# Debian's compilers make position-independent executables by default; say so
# for any other.
list(APPEND pairconv_hardening_CXXFLAGS -fPIE)
list(APPEND pairconv_hardening_LDFLAGS -pie)
list(REMOVE_DUPLICATES pairconv_hardening_CXXFLAGS)
list(REMOVE_DUPLICATES pairconv_hardening_LDFLAGS)

# For the program and its library; the tools beside it (the benchmarks) are
# not shipped.
set(PAIRCONV_HARDENING_COMPILE_OPTIONS ${pairconv_hardening_CPPFLAGS} ${pairconv_hardening_CXXFLAGS})
set(PAIRCONV_HARDENING_LINK_OPTIONS ${pairconv_hardening_LDFLAGS})
string(REPLACE ";" " " pairconv_hardening_summary
  "${pairconv_hardening_CPPFLAGS};${pairconv_hardening_CXXFLAGS};${pairconv_hardening_LDFLAGS}")
message(STATUS "Hardening: ${pairconv_hardening_summary}")
