# What keeps the C++ runtime off the box. Code that ships (the library and
# front_test) is compiled without exceptions and RTTI, one section per
# function and object so the linker can drop what nothing calls, and linked
# with --as-needed: the result needs the C library alone. Tests and tools may
# use the full standard library and are left as they are.
#
# For the target, everything is also built for size, and libgcc (64-bit
# division, for one) is linked in statically, since the box has no
# libgcc_s.so.1 to spare.

set(FRONT_RUNTIME_FREE_COMPILE_OPTIONS
  -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
set(FRONT_RUNTIME_FREE_LINK_OPTIONS -Wl,--as-needed -Wl,--gc-sections)

if(CMAKE_CROSSCOMPILING)
  # Comes after the build type's -O2 on every command line, so it wins.
  add_compile_options(-Os)
  list(APPEND FRONT_RUNTIME_FREE_LINK_OPTIONS -static-libgcc)
  # The linker may start the data segment on a fresh 4 KiB page of the file
  # to spare a page of memory at run time; for a library of 40 KB in the
  # box's flash that is up to 4 KB of padding for at most one page of RAM.
  # A small common page size keeps the data right behind the code.
  list(APPEND FRONT_RUNTIME_FREE_LINK_OPTIONS -Wl,-z,common-page-size=16)
  # The C runtime's start files bring a shared library _init and _fini and
  # the hooks of transactional memory, profiling and C++ static destructors:
  # the library has none of these (no static constructors or destructors, no
  # exceptions), and on the box they cost about 1 KB.
  set(FRONT_SHARED_LIBRARY_LINK_OPTIONS -nostartfiles)
  # Optimised across files at link time, which on the box saves another
  # 1.3 KB of the library; the objects keep their machine code as well, so
  # the static library links without link-time optimisation too. The code
  # is generated at the link, so the link is told to build for size as well.
  list(APPEND FRONT_RUNTIME_FREE_COMPILE_OPTIONS -flto=auto -ffat-lto-objects)
  list(APPEND FRONT_RUNTIME_FREE_LINK_OPTIONS -flto=auto -Os)
  # Smaller again by about 600 bytes, none of it in the key path: block
  # copies call memcpy; printf and fprintf stay themselves rather than become
  # puts, putchar and fputs, three imports fewer; loop invariants stay in
  # their loops, where hoisting them out spills registers in position-
  # independent code; the inliner counts a call at what it costs there
  # (loading the callee's address, the callee setting up $gp, the caller
  # restoring it: about eight instructions, not the two it assumes); no
  # compiler tag in the file; no trap after a division, since the library
  # divides by constants alone. Passed at the link too, where link-time
  # optimisation generates the code.
  set(FRONT_SIZE_OPTIONS -mmemcpy -fno-builtin-printf -fno-builtin-fprintf
      -fno-move-loop-invariants -fno-ident --param=uninlined-function-insns=8
      -mno-check-zero-division)
  list(APPEND FRONT_RUNTIME_FREE_COMPILE_OPTIONS ${FRONT_SIZE_OPTIONS})
  list(APPEND FRONT_RUNTIME_FREE_LINK_OPTIONS ${FRONT_SIZE_OPTIONS})
  # front_paneld's own, measured on it: a switch becomes a chain of compares,
  # where position-independent code would load a table of addresses through
  # the GOT and relocate each entry (272 bytes); arguments stay as the callee
  # declares them, where splitting aggregates into scalars made clones the
  # size of the originals (80 bytes). None of its switches is on a hot path.
  set(FRONT_PANELD_SIZE_OPTIONS -fno-jump-tables -fno-ipa-sra)
  # A dynamic program starts from the C library's entry file alone. gcc's
  # crtbegin and crtend, and crti and crtn around them, register exception
  # frames, run static destructors through __cxa_finalize and hook
  # transactional memory and profiling: our programs have none of these, and
  # the C library runs the program's DT_INIT_ARRAY itself. About 1 KB a
  # program and four imports. The entry file matches how the compiler links
  # by default: position-independent (Scrt1.o) or not (crt1.o).
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ /dev/null
                  OUTPUT_VARIABLE predefined)
  if(predefined MATCHES "__PIE__")
    set(entry_file Scrt1.o)
  else()
    set(entry_file crt1.o)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${entry_file}
                  OUTPUT_VARIABLE FRONT_ENTRY_FILE OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(FRONT_DYNAMIC_PROGRAM_LINK_OPTIONS -nostartfiles ${FRONT_ENTRY_FILE})
endif()

# A program linked against shared libraries (not -static, which needs the
# start files' _init): the lean start above on the box.
function(front_dynamic_program target)
  target_link_options(${target} PRIVATE ${FRONT_DYNAMIC_PROGRAM_LINK_OPTIONS})
endfunction()

# front_paneld's objects and programs, built with the options above.
function(front_paneld_sized target)
  target_compile_options(${target} PRIVATE ${FRONT_PANELD_SIZE_OPTIONS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${FRONT_PANELD_SIZE_OPTIONS})
  endif()
endfunction()

function(front_runtime_free target)
  target_compile_options(${target} PRIVATE ${FRONT_RUNTIME_FREE_COMPILE_OPTIONS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE ${FRONT_RUNTIME_FREE_LINK_OPTIONS})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE ${FRONT_SHARED_LIBRARY_LINK_OPTIONS})
  endif()
endfunction()

# An archive that is installed keeps the machine code of its objects alone:
# the intermediate code of link-time optimisation would tie its consumers to
# this compiler and carry the build's paths.
function(front_installed_archive target)
  if(CMAKE_CROSSCOMPILING)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.gnu.lto_* --remove-section=.gnu.debuglto_*
              $<TARGET_FILE:${target}>
      COMMAND ${CMAKE_RANLIB} $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
