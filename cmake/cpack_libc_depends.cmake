# Read by cpack (through CPACK_PROJECT_CONFIG_FILE) once the build is done:
# the libc6 dependency of the library and of front_test, the newest GLIBC_
# symbol version their files refer to.

if(NOT FRONT_SHARED)
  message(FATAL_ERROR "the packages hold the shared library: configure with -DBUILD_SHARED_LIBS=ON")
endif()

function(front_glibc_floor out)
  set(floor 2.0)
  foreach(file ${ARGN})
    execute_process(COMMAND ${FRONT_OBJDUMP} -T ${file}
      OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot read the dynamic symbols of ${file}")
    endif()
    string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" versions "${symbols}")
    foreach(version ${versions})
      string(REPLACE "GLIBC_" "" version ${version})
      if(version VERSION_GREATER floor)
        set(floor ${version})
      endif()
    endforeach()
  endforeach()
  set(${out} ${floor} PARENT_SCOPE)
endfunction()

front_glibc_floor(lib_floor ${FRONT_LIB_FILES})
front_glibc_floor(tools_floor ${FRONT_TOOLS_FILES})
set(CPACK_DEBIAN_LIB_PACKAGE_DEPENDS "libc6 (>= ${lib_floor})")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libc6 (>= ${tools_floor})")
