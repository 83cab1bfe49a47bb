# Compiling the target runtime libraries with the GNU ARM cross compiler.

# Flags of every target object: a section per function and variable so that the linker keeps
# only what a program uses; no built-in expansion of the library's own names.
set(DRAVO_TARGETLIB_CFLAGS -O2 -g -ffunction-sections -fdata-sections -fno-builtin -ffreestanding
    -fno-strict-aliasing -ffp-contract=off -Wall -Wextra -std=gnu11
    -I${CMAKE_CURRENT_SOURCE_DIR}/include -I${CMAKE_CURRENT_BINARY_DIR}/generated)

find_program(DRAVO_ARM_NM arm-none-eabi-nm REQUIRED)
find_program(DRAVO_ARM_OBJCOPY arm-none-eabi-objcopy REQUIRED)
execute_process(COMMAND ${DRAVO_ARM_GCC} -print-libgcc-file-name
                OUTPUT_VARIABLE DRAVO_ARM_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${DRAVO_ARM_GCC} -print-file-name=libc.a
                OUTPUT_VARIABLE DRAVO_ARM_NEWLIB OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(DRAVO_ARM_GCC_LIBDIR ${DRAVO_ARM_LIBGCC} DIRECTORY)
get_filename_component(DRAVO_ARM_NEWLIB_DIR ${DRAVO_ARM_NEWLIB} DIRECTORY)
get_filename_component(DRAVO_ARM_NEWLIB_DIR ${DRAVO_ARM_NEWLIB_DIR} REALPATH)

# dravo_target_library(<name> <LibExt> <flags> <source>...): <build>/lib/<name><LibExt>.a, one
# build step per object. The archive's path is appended to DRAVO_TARGETLIB_OUTPUTS.
function(dravo_target_library name ext flags)
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/obj${ext}/${name})
  set(objects)
  foreach(src IN LISTS ARGN)
    get_filename_component(stem ${src} NAME)
    set(obj ${objdir}/${stem}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${DRAVO_ARM_GCC} ${flags} ${DRAVO_TARGETLIB_CFLAGS} -MD -MF ${obj}.d
              -c ${CMAKE_CURRENT_SOURCE_DIR}/${src} -o ${obj}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${src} ${CMAKE_CURRENT_BINARY_DIR}/generated/debugio_codes.h
      DEPFILE ${obj}.d
      COMMENT "Target ${name}${ext}: ${src}" VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(lib ${PROJECT_BINARY_DIR}/lib/${name}${ext}.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${lib}
    COMMAND ${DRAVO_ARM_AR} -rcs ${lib} ${objects}
    DEPENDS ${objects}
    COMMENT "Target library ${name}${ext}.a" VERBATIM)
  set(DRAVO_TARGETLIB_OUTPUTS ${DRAVO_TARGETLIB_OUTPUTS} ${lib} PARENT_SCOPE)
endfunction()

# dravo_install_target_variant(<LibExt> <flags>): the libraries the ARM rules name for the
# variant besides the ones built here. libm is fastmath before newlib's maths library (for what
# fastmath does not have); libc is newlib's C library without what hostchan_libc defines, the
# system calls that need no host (support: the heap), then fpasm before libgcc, so that the
# soft-float names resolve to fpasm and the rest of the compiler support to libgcc. The
# libraries the system has no contents for yet are empty archives.
function(dravo_install_target_variant ext flags)
  set(libDir ${PROJECT_BINARY_DIR}/lib)
  file(MAKE_DIRECTORY ${libDir})
  set(multiFlags ${flags})
  list(FILTER multiFlags EXCLUDE REGEX "^-mabi=")
  execute_process(COMMAND ${DRAVO_ARM_GCC} ${multiFlags} -print-multi-directory
                  OUTPUT_VARIABLE multi OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(stripped ${libDir}/newlib_c${ext}.a)
  add_custom_command(OUTPUT ${stripped}
    COMMAND ${CMAKE_COMMAND} -DNM=${DRAVO_ARM_NM} -DAR=${DRAVO_ARM_AR} -DOBJCOPY=${DRAVO_ARM_OBJCOPY} -DOWN=${libDir}/hostchan_libc${ext}.a
            -DNEWLIB=${DRAVO_ARM_NEWLIB_DIR}/${multi}/libc.a -DOUT=${stripped}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/StripNewlib.cmake
    DEPENDS ${libDir}/hostchan_libc${ext}.a ${CMAKE_CURRENT_SOURCE_DIR}/cmake/StripNewlib.cmake
    COMMENT "newlib's C library without its I/O for ${ext}" VERBATIM)
  set(DRAVO_TARGETLIB_OUTPUTS ${DRAVO_TARGETLIB_OUTPUTS} ${stripped} PARENT_SCOPE)
  file(WRITE ${libDir}/libc${ext}.a.tmp
       "/* newlib's C library without its I/O, the system calls that need no host, the system's soft-float library and libgcc of the ${multi} multilib */\n"
       "GROUP(${stripped} ${libDir}/support${ext}.a ${libDir}/fpasm${ext}.a ${DRAVO_ARM_GCC_LIBDIR}/${multi}/libgcc.a)\n")
  file(WRITE ${libDir}/libm${ext}.a.tmp
       "/* the system's fast maths library, then newlib's of the ${multi} multilib */\n"
       "GROUP(${libDir}/fastmath${ext}.a ${DRAVO_ARM_NEWLIB_DIR}/${multi}/libm.a)\n")
  foreach(script libc libm)
    file(COPY_FILE ${libDir}/${script}${ext}.a.tmp ${libDir}/${script}${ext}.a ONLY_IF_DIFFERENT)
    file(REMOVE ${libDir}/${script}${ext}.a.tmp)
  endforeach()
  # C++: the tool chain's libstdc++ (which holds libsupc++: operator new and delete, exceptions,
  # RTTI) of the multilib, and its target-specific headers (bits/c++config.h) as c++<LibExt>,
  # which the ARM rules put on a C++ file's include path. Without the C++ library libcpp stays
  # empty.
  set(cxx ${DRAVO_ARM_NEWLIB_DIR}/${multi}/libstdc++.a)
  if(EXISTS ${cxx})
    file(WRITE ${libDir}/libcpp${ext}.a.tmp
         "/* the tool chain's C++ library of the ${multi} multilib */\n"
         "GROUP(${cxx} ${DRAVO_ARM_NEWLIB_DIR}/${multi}/libsupc++.a)\n")
    file(COPY_FILE ${libDir}/libcpp${ext}.a.tmp ${libDir}/libcpp${ext}.a ONLY_IF_DIFFERENT)
    file(REMOVE ${libDir}/libcpp${ext}.a.tmp)
    execute_process(COMMAND ${DRAVO_ARM_GCC} -dumpversion OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(target ${DRAVO_ARM_NEWLIB_DIR}/../include/c++/${version}/arm-none-eabi/${multi} REALPATH)
    file(CREATE_LINK ${target} ${libDir}/c++${ext} SYMBOLIC)
  endif()
  foreach(empty libcpp libc_user_libc libc_targetio_impl targetarm)
    if(NOT EXISTS ${libDir}/${empty}${ext}.a)
      file(WRITE ${libDir}/${empty}${ext}.a "!<arch>\n")
    endif()
  endforeach()
endfunction()

# dravo_target_headers(<header>...): $(OmbrelDir)/include: gcc's freestanding headers, newlib's
# headers, and this system's own headers over both (stdio.h with its own FILE, math.h).
function(dravo_target_headers)
  set(inc ${PROJECT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${inc})
  execute_process(COMMAND ${DRAVO_ARM_GCC} -print-file-name=include
                  OUTPUT_VARIABLE gccInclude OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(newlibInclude ${DRAVO_ARM_NEWLIB_DIR}/../include REALPATH)
  set(own)
  foreach(h IN LISTS ARGN)
    get_filename_component(n ${h} NAME)
    list(APPEND own ${n})
  endforeach()
  set(linked)
  foreach(dir ${newlibInclude} ${gccInclude})
    file(GLOB entries RELATIVE ${dir} ${dir}/*)
    foreach(e IN LISTS entries)
      if(e IN_LIST own OR e IN_LIST linked)
        continue()
      endif()
      list(APPEND linked ${e})
      if(NOT EXISTS ${inc}/${e})
        file(CREATE_LINK ${dir}/${e} ${inc}/${e} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  foreach(h IN LISTS ARGN)
    get_filename_component(n ${h} NAME)
    if(IS_SYMLINK ${inc}/${n})
      file(REMOVE ${inc}/${n})
    endif()
    configure_file(${h} ${inc}/${n} COPYONLY)
  endforeach()
endfunction()
