# Debian packages, one per install component, made by CPack's DEB generator:
#
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
#         -DCMAKE_INSTALL_PREFIX=/usr -DFRONT_MAN_PAGES=ON
#   cmake --build build-deb && (cd build-deb && cpack)
#
# scripts/package does that, with the compiler and linker flags the packages
# are built with, for the host or for the boxes.
#
#   libfrontpanel1     lib    libfrontpanel.so.1; shlibs file; needs libc6 alone
#   libfrontpanel-dev  dev    header, static library, .so link, pkg-config file,
#                             CMake package, frontpanel(3)
#   frontpanel-tools   tools  front_test, front_paneld, front_ctl and their pages;
#                             front_paneld's systemd unit and init script
#                             (a conffile), maintainer scripts that make the
#                             socket's group frontpanel and register the
#                             service without enabling or starting it
#   frontpanel-sim     sim    front_sim, front_sim(1); host builds only
#
# The libc6 version the library and the commands need is the newest GLIBC_
# symbol version they refer to, read when cpack runs (cmake/cpack_libc_depends.cmake):
# dpkg-shlibdeps cannot look into the cross toolchain's C library, whose
# shlibs name a foreign package.

set(FRONT_DEB_MAINTAINER "frontpanel maintainers <frontpanel@example.org>" CACHE STRING
  "Maintainer field of the Debian packages")
if(NOT FRONT_DEB_ARCHITECTURE)
  find_program(FRONT_DPKG dpkg)
  if(FRONT_DPKG)
    execute_process(COMMAND ${FRONT_DPKG} --print-architecture
      OUTPUT_VARIABLE FRONT_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()

set(front_components lib dev tools)
if(FRONT_INSTALL_SIM)
  list(APPEND front_components sim)
endif()
set(front_package_lib libfrontpanel1)
set(front_package_dev libfrontpanel-dev)
set(front_package_tools frontpanel-tools)
set(front_package_sim frontpanel-sim)

# Debian asks every package for its copyright and changelog (the latter made
# from CHANGELOG.md). They are
# installed only into the packages, not by a plain `cmake --install`.
include(cmake/debian_changelog.cmake)
front_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/debian/changelog
  "${FRONT_DEB_MAINTAINER}")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${FRONT_GZIP} -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
foreach(component ${front_components})
  install(FILES cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${front_package_${component}}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# front_paneld's unit and init script where Debian keeps them, whatever the
# prefix: only the packages hold them, as a plain install outside /usr
# would otherwise write into the system's own folders.
install(FILES contrib/front_paneld.service DESTINATION /lib/systemd/system
  COMPONENT tools EXCLUDE_FROM_ALL)
install(PROGRAMS contrib/front_paneld.init DESTINATION /etc/init.d RENAME front_paneld
  COMPONENT tools EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${front_components})
set(CPACK_PACKAGE_NAME frontpanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FRONT_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FRONT_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_config.cmake)

foreach(component ${front_components})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${front_package_${component}})
endforeach()

set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The library directory is the loader's: its cache is refreshed through
# libc's trigger, which Debian asks for instead of ldconfig calls in scripts.
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIB_DESCRIPTION "front-panel library of the set-top box family
Drives the front panel of the set-top box family (display, icons, LEDs,
keys, standby, clock and MAC EEPROM) through its front-panel controller on
a serial line, or an infrared receiver driver. C-callable, no heap, no C++
runtime.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libc6-dev | libc-dev")
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_COMPONENT_DEV_DESCRIPTION "front-panel library of the set-top box family - development files
The header front_panel.h, the static library, the pkg-config file, the CMake
package (find_package(frontpanel)) and the manual page frontpanel(3).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(front_tools_control conffiles postinst prerm postrm)
list(TRANSFORM front_tools_control PREPEND ${PROJECT_SOURCE_DIR}/cmake/debian/tools/)
set(CPACK_DEBIAN_TOOLS_PACKAGE_CONTROL_EXTRA ${front_tools_control})
set(CPACK_COMPONENT_TOOLS_DEPENDS lib)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "front-panel test command and service of the set-top box family
front_test starts the front panel of a box, tests its display and LEDs and
echoes every key on the console and on the panel. front_paneld owns the
panel and serves many programs over a socket; front_ctl is its client for
scripts. The service comes with a systemd unit and an init script, installed
disabled; members of the group frontpanel may use its socket.")

set(CPACK_DEBIAN_SIM_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_SIM_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_SIM_DESCRIPTION "virtual front panel of the set-top box family
front_sim plays the front-panel controller of every board kind on a pty, or
the infrared driver on a FIFO, draws the panel and presses its keys, runs key
scripts and decodes captured frames: for developing and testing programs
that use libfrontpanel without a box.")

# Each package's synopsis is the first line of its own description: CPackDeb
# would otherwise put the project's summary above it, the same in every package.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/cpack_config.cmake
  CONTENT "set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"\")
set(FRONT_SHARED \"${BUILD_SHARED_LIBS}\")
set(FRONT_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(FRONT_LIB_FILES \"$<TARGET_FILE:frontpanel>\")
set(FRONT_TOOLS_FILES \"$<TARGET_FILE:front_test>\" \"$<TARGET_FILE:front_paneld>\" \"$<TARGET_FILE:front_ctl>\")
include(\"${PROJECT_SOURCE_DIR}/cmake/cpack_libc_depends.cmake\")
")

include(CPack)
