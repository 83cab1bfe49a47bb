# Helpers shared by the libraries' CMakeLists.

# Every program and test links only the shared libraries it calls (a static library's object
# that is not pulled in no longer brings its libraries along), with the linker's optimised hash
# tables: fewer libraries to map and relocate at each start.
add_link_options(-Wl,--as-needed -Wl,-O1)
include(CheckLinkerFlag)

# Test executables and benchmarks (every executable that links GoogleTest or Google Benchmark:
# the target property DRAVO_FAST_LINK, set by dravo_mark_test_code()) link with lld, some
# hundreds of them over the static libraries, where GNU ld takes several times as long for each.
# The programs, their bodies and the tools keep GNU ld and what it gives their start. In the
# sanitizer tree nothing ships and every executable and shared library links with lld.
option(DRAVO_LLD "Link the test executables and benchmarks (with the sanitizers: everything) with lld" ON)
set(dravo_lld OFF)
if(DRAVO_LLD)
  check_linker_flag(CXX "-fuse-ld=lld" DRAVO_LINKER_LLD)
  if(DRAVO_LINKER_LLD)
    set(dravo_lld ON)
  endif()
endif()
if(dravo_lld AND DRAVO_SANITIZE)
  set(dravo_gnu_linked "0")
  # The shared libraries' own undefined symbols are left to the loader, as GNU ld does when it
  # finds them in a library's dependencies (lld looks only at the libraries it is given). The
  # normal tree links the same code statically, where every symbol must be found.
  add_link_options(-fuse-ld=lld -Wl,--allow-shlib-undefined)
elseif(dravo_lld)
  set(dravo_gnu_linked "$<NOT:$<BOOL:$<TARGET_PROPERTY:DRAVO_FAST_LINK>>>")
  add_link_options("$<$<BOOL:$<TARGET_PROPERTY:DRAVO_FAST_LINK>>:-fuse-ld=lld>")
else()
  set(dravo_gnu_linked "1")
endif()

# Relative relocations packed into a bitmap table (glibc 2.36 and later read it): a smaller table
# for the loader to walk at every start. GNU ld only (lld 14 does not know the option).
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" DRAVO_LINKER_PACKS_RELOCATIONS)
if(DRAVO_LINKER_PACKS_RELOCATIONS)
  add_link_options("$<${dravo_gnu_linked}:-Wl,-z,pack-relative-relocs>")
endif()

# Test code (every target that links GoogleTest and not Google Benchmark: the test executables,
# their support libraries and the test precompiled headers; the target property DRAVO_TEST_CODE,
# set by dravo_mark_test_code()) compiles at -O1 in an optimised build: the optimiser's time on
# the test macros' expansions is most of a test file's compile at -O2, and the code under test,
# the libraries, keeps the build type's flags. Empty: the build type's flags for test code too.
set(DRAVO_TEST_CODE_OPTIONS "-O1" CACHE STRING
    "Compile options of test code in RelWithDebInfo and Release builds, after the build type's")
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$" AND DRAVO_TEST_CODE_OPTIONS)
  list(JOIN DRAVO_TEST_CODE_OPTIONS "$<SEMICOLON>" dravo_test_code_options)
  add_compile_options("$<$<BOOL:$<TARGET_PROPERTY:DRAVO_TEST_CODE>>:${dravo_test_code_options}>")
endif()

# The dynamic loader resolves each symbol reference of each library by trying the program's
# libraries in DT_NEEDED order (breadth first) until one defines it; nearly all the lookups of a
# start are for the C++ runtime, the C library, ICU's common library (which ICU's i18n library
# and QtCore call) and QtCore. Executables name these first, so that the lookups stop early
# (5-9% of a windowless program's start). QtCore needs all of them, so nothing more is loaded:
# only the order changes. Not with the sanitizers, whose runtime must come first.
if(NOT DRAVO_SANITIZE AND CMAKE_READELF)
  get_target_property(dravo_qtcore_file Qt6::Core LOCATION)
  execute_process(COMMAND ${CMAKE_READELF} -d ${dravo_qtcore_file}
                  OUTPUT_VARIABLE dravo_qtcore_dynamic ERROR_QUIET)
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" dravo_qtcore_needed "${dravo_qtcore_dynamic}")
  set(dravo_first_libraries)
  # The names the executables' DT_NEEDED lists start with (the library check reads them).
  set(DRAVO_FIRST_NEEDED)
  foreach(pattern "libstdc\\+\\+\\.so" "libc\\.so" "libicuuc\\.so")
    foreach(entry IN LISTS dravo_qtcore_needed)
      string(REGEX REPLACE "^Shared library: \\[(.*)\\]$" "\\1" soname "${entry}")
      if(soname MATCHES "^${pattern}")
        list(APPEND dravo_first_libraries "-l:${soname}")
        list(APPEND DRAVO_FIRST_NEEDED ${soname})
      endif()
    endforeach()
  endforeach()
  set(dravo_lookup_order -Wl,--push-state,--no-as-needed ${dravo_first_libraries} ${dravo_qtcore_file}
      -Wl,--pop-state)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${dravo_lookup_order})
  check_cxx_source_compiles("int main() { return 0; }" DRAVO_LINKER_ORDERS_LOOKUPS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(DRAVO_LINKER_ORDERS_LOOKUPS)
    list(JOIN dravo_lookup_order "$<SEMICOLON>" dravo_lookup_order_joined)
    # The executables, but not the windowless programs' launchers (C library only), which load
    # their body modules (DRAVO_PROGRAM_BODY) with these libraries.
    set(dravo_orders_lookups "$<OR:$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:DRAVO_LAUNCHER>>>>,$<BOOL:$<TARGET_PROPERTY:DRAVO_PROGRAM_BODY>>>")
    add_link_options("$<${dravo_orders_lookups}:${dravo_lookup_order_joined}>")
    list(APPEND DRAVO_FIRST_NEEDED $<TARGET_SONAME_FILE_NAME:Qt6::Core>)
  else()
    set(DRAVO_FIRST_NEEDED)
  endif()
endif()

# dravo_sources(<out> <dir>...): the .cpp and .h files directly inside each directory
# (relative to the current source directory). New files are picked up on the next build.
function(dravo_sources out)
  set(result)
  foreach(d IN LISTS ARGN)
    file(GLOB s CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND result ${s})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# dravo_library(<name> DIRS <dir>... [LIBS <lib>...] [PRIVATE_LIBS <lib>...] [AUTOMOC])
function(dravo_library name)
  cmake_parse_arguments(A "AUTOMOC" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  dravo_sources(files ${A_DIRS})
  set(compiled ${files})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # Nothing compiled yet: a header-only interface library keeps dependants linking.
    add_library(${name} INTERFACE ${files})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    set_target_properties(${name} PROPERTIES DRAVO_LAYERED ON)
    set_property(GLOBAL APPEND PROPERTY DRAVO_LIBRARIES ${name})
    return()
  endif()
  add_library(${name} ${DRAVO_LIBRARY_TYPE} ${files})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES DRAVO_LAYERED ON)
  set_property(GLOBAL APPEND PROPERTY DRAVO_LIBRARIES ${name})
  if(A_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# dravo_tests(<lib> DIRS <dir>... LIBS <lib>... [GUI] [AUTOMOC])
# One GoogleTest executable per test file (<lib>_<file>), so a file that does not build yet
# holds back only itself; each test case becomes a CTest test. Tests find their fixtures through
# DRAVO_TEST_DATA (tests/data of the first directory), DRAVO_SOURCE_DIR and DRAVO_BINARY_DIR.
# Helpers shared by several test files of one library go in a file named *Fixture.cpp/.h or
# *Support.cpp/.h; they are compiled once and linked into every executable of that library.
function(dravo_tests name)
  cmake_parse_arguments(A "GUI;AUTOMOC" "" "DIRS;LIBS" ${ARGN})
  dravo_sources(src ${A_DIRS})
  set(support ${src})
  list(FILTER support INCLUDE REGEX "(Fixture|Support)\\.(cpp|h)$")
  list(FILTER src INCLUDE REGEX "\\.cpp$")
  list(FILTER src EXCLUDE REGEX "(Fixture|Support)\\.cpp$")
  list(GET A_DIRS 0 first)
  if(A_GUI)
    set(main dravo_testmain_gui)
  else()
    set(main dravo_testmain)
  endif()
  set(defines
    DRAVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${first}/data"
    DRAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DRAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(shared)
  if(support)
    # An object library: every helper object reaches every executable, as if listed in each.
    add_library(${name}_support OBJECT ${support})
    target_link_libraries(${name}_support PUBLIC ${A_LIBS} ${main})
    target_compile_definitions(${name}_support PRIVATE ${defines})
    if(A_AUTOMOC)
      set_target_properties(${name}_support PROPERTIES AUTOMOC ON)
    endif()
    set(shared ${name}_support)
  endif()
  foreach(file IN LISTS src)
    get_filename_component(stem ${file} NAME_WE)
    set(exe ${name}_${stem})
    add_executable(${exe} ${file})
    target_link_libraries(${exe} PRIVATE ${shared} ${A_LIBS} ${main})
    target_compile_definitions(${exe} PRIVATE ${defines})
    if(A_AUTOMOC)
      set_target_properties(${exe} PROPERTIES AUTOMOC ON)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${stem}."
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  endforeach()
endfunction()

# dravo_add_subfolders(): adds every subfolder of the current source directory that has a
# CMakeLists.txt (one program or tool each).
function(dravo_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# dravo_project_targets(<out>): every target defined in the project's directories, in CMake's
# own directory list walked from the top (no folder name on disk, such as a binary directory
# inside the source tree, can make it loop), each directory's targets in their order.
function(dravo_project_targets out)
  set(result)
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirs})
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND result ${own})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# dravo_write_link_graph(<file>): writes the layer order and the link graph of the libraries for
# the layer check. Line 1: "folders" and the DRAVO_FOLDERS list; then per target: name, type,
# source folder (relative), whether dravo_library made it, links; fields separated by tabs, links
# by ';'. The targets are every library dravo_library made (the global property DRAVO_LIBRARIES)
# and every other target of the project that one of them links, so a library linking a test
# helper or a program is still seen, and every test, program and tool target of the project's
# directories (CMake's own directory list, walked from the top: no folder name on disk, such as
# a binary directory inside the source tree, can make it loop), so their links are checked too.
function(dravo_write_link_graph file)
  set(out "folders\t${DRAVO_FOLDERS}\n")
  get_property(pending GLOBAL PROPERTY DRAVO_LIBRARIES)
  dravo_project_targets(own)
  foreach(t IN LISTS own)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
      list(APPEND pending ${t})
    endif()
  endforeach()
  set(written)
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST written)
      continue()
    endif()
    list(APPEND written ${t})
    get_target_property(type ${t} TYPE)
    get_target_property(source ${t} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source})
    get_target_property(layered ${t} DRAVO_LAYERED)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    if(layered)
      # The project's own targets among the links: $<LINK_ONLY:x> is x, a directory tag goes.
      foreach(item IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" name "${item}")
        string(REGEX REPLACE "::@.*$" "" name "${name}")
        if(TARGET "${name}")
          get_target_property(imported ${name} IMPORTED)
          get_target_property(aliased ${name} ALIASED_TARGET)
          if(NOT imported AND NOT aliased)
            list(APPEND pending ${name})
          endif()
        endif()
      endforeach()
    endif()
    string(REPLACE "\t" " " links "${links}")
    string(APPEND out "${t}\t${type}\t${folder}\t${layered}\t${links}\n")
  endwhile()
  file(WRITE ${file} "${out}")
endfunction()

# dravo_display_test(<name> <source> LIBS <lib>...): a GoogleTest program run on a virtual X
# display with a window manager (ui/toolkit/tests/display/with-window-manager.sh, which fails,
# never skips, when Xvfb or openbox is missing); its cases become CTest tests "display.<name>.*"
# that share the display lock.
function(dravo_display_test name source)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  set(exe ${name})
  add_executable(${exe} ${source})
  target_link_libraries(${exe} PRIVATE ${A_LIBS} Qt6::Test dravo_testmain_gui)
  target_compile_definitions(${exe} PRIVATE DRAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${exe} PROPERTIES
    AUTOMOC ON
    CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/ui/toolkit/tests/display/with-window-manager.sh)
  get_filename_component(stem ${source} NAME_WE)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "display.${stem}."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" RESOURCE_LOCK xvfb-run)
endfunction()

# dravo_road_test(<name> <script> [LONG] [TIMEOUT <seconds>] [ENVIRONMENT <var=value>...]): a
# road test, the real IDE program started on a virtual display with a window manager and used
# by menus, keys and the mouse (tests/road/road.py). The script runs as
# `<script> <dravoombrel> <source dir> <work dir>`; its screenshots and the IDE's window dumps
# stay in the work dir, road/<name> under the current binary dir. CTest name: road.<name>,
# label road. A LONG one (minutes of clicks) is also labelled road-long, which the sanitizer
# suite leaves out: there it would take several times as long for no other code.
function(dravo_road_test name script)
  cmake_parse_arguments(A "LONG" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # The IDE, its display and the window manager take more than one processor at moments: CTest
  # counts two, so a loaded run does not starve the clicks' waits. A long walk is no busier than
  # a short test (a menu walk uses about a sixth of one processor over its minutes): it counts
  # the same two, which leaves the other tests room beside the walks.
  set(labels road)
  set(processors 2)
  if(A_LONG)
    list(APPEND labels road-long)
  endif()
  get_filename_component(script ${script} ABSOLUTE)
  add_test(NAME road.${name}
    COMMAND ${PROJECT_SOURCE_DIR}/ui/toolkit/tests/display/with-window-manager.sh
            python3 ${script} $<TARGET_FILE:dravoombrel> ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/road/${name})
  set_tests_properties(road.${name} PROPERTIES
    ENVIRONMENT "LC_ALL=C.UTF-8;PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/road;PYTHONDONTWRITEBYTECODE=1;${A_ENVIRONMENT}"
    TIMEOUT ${A_TIMEOUT} LABELS "${labels}" PROCESSORS ${processors})
endfunction()

# Precompiled headers. Four headers are compiled once each: the standard and QtCore headers most
# translation units include, with the QtGui/QtWidgets ones for the targets that link Qt Widgets,
# and each of the two with GoogleTest for the tests. Every C++ target of the project that links
# QtCore reuses the one that fits its links (dravo_precompile_headers(), called once every target
# exists). A precompiled header is only valid with the flags and macros it was made with, so the
# four are compiled in the top directory with the flags every target shares, and a target that
# adds compile options of its own (or a source that does) parses its headers itself.
option(DRAVO_PCH "Compile the most included headers once (precompiled headers)" ON)
set(dravo_pch_core_headers
  <algorithm> <array> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
  <optional> <set> <string> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QPointer> <QProcess> <QRegularExpression> <QSaveFile> <QSet> <QString>
  <QStringList> <QTemporaryDir> <QTimer>)
set(dravo_pch_gui_headers
  <QApplication> <QContextMenuEvent> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QScrollBar> <QToolButton>
  <QTreeWidget> <QVBoxLayout> <QWidget>)
set(dravo_pch_test_headers <gtest/gtest.h>)

# ccache caches compiles that use a precompiled header only when it may ignore the header's
# macros and time stamps (the header is checked through its own hash instead).
if(DRAVO_PCH AND CCACHE_PROGRAM)
  set(dravo_ccache_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${dravo_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${dravo_ccache_launcher})
endif()

# dravo_link_closure(<target> <out>): <target> and every target it links, directly or through
# others, with project targets' link lists read whole and imported targets' interfaces. Each
# target's closure is worked out once (global property DRAVO_CLOSURE_<target>).
function(dravo_link_closure target out)
  get_property(known GLOBAL PROPERTY DRAVO_CLOSURE_${target} SET)
  if(known)
    get_property(closure GLOBAL PROPERTY DRAVO_CLOSURE_${target})
    set(${out} ${closure} PARENT_SCOPE)
    return()
  endif()
  # A link cycle (static libraries may name each other) ends at the target being worked out.
  set_property(GLOBAL PROPERTY DRAVO_CLOSURE_${target} ${target})
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  set(links)
  if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  set(closure ${target})
  foreach(item IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" name "${item}")
    string(REGEX REPLACE "::@.*$" "" name "${name}")
    if(TARGET "${name}")
      get_target_property(aliased ${name} ALIASED_TARGET)
      if(aliased)
        set(name ${aliased})
      endif()
      dravo_link_closure(${name} sub)
      list(APPEND closure ${sub})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY DRAVO_CLOSURE_${target} ${closure})
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# dravo_mark_test_code(): sets DRAVO_TEST_CODE on every target of the project's directories that
# links GoogleTest (directly or through others) and not Google Benchmark, and DRAVO_FAST_LINK on
# every executable that links either (see DRAVO_TEST_CODE_OPTIONS and DRAVO_LLD). Called once
# every target exists, before dravo_precompile_headers(), which matches the test headers to it.
function(dravo_mark_test_code)
  dravo_project_targets(own)
  foreach(t IN LISTS own)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    dravo_link_closure(${t} closure)
    set(gtest OFF)
    set(bench OFF)
    if("GTest::gtest" IN_LIST closure OR "GTest::gmock" IN_LIST closure)
      set(gtest ON)
    endif()
    if("benchmark::benchmark" IN_LIST closure)
      set(bench ON)
    endif()
    if(gtest AND NOT bench)
      set_target_properties(${t} PROPERTIES DRAVO_TEST_CODE ON)
    endif()
    if(type STREQUAL "EXECUTABLE" AND (gtest OR bench))
      set_target_properties(${t} PROPERTIES DRAVO_FAST_LINK ON)
    endif()
  endforeach()
endfunction()

# dravo_pch_owner(<name> HEADERS <header>... LIBS <lib>...): an object library that only
# compiles the precompiled header of <header>... with the macros and include paths of <lib>...
function(dravo_pch_owner name)
  cmake_parse_arguments(A "" "" "HEADERS;LIBS" ${ARGN})
  set(stub ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled header's own translation unit.\n")
  add_library(${name} OBJECT ${stub})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  list(TRANSFORM A_HEADERS REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without the header files' time stamps inside, a header restored by ccache stays valid.
    target_compile_options(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()

# dravo_precompile_headers(): gives every C++ target of the project's directories the
# precompiled header that fits its links. Left out: targets without QtCore, with C or assembler
# sources, with compile options of their own or inherited from a project library, the fuzz
# harnesses (their own instrumentation flags); sources with options of their own skip it.
function(dravo_precompile_headers)
  if(NOT DRAVO_PCH)
    return()
  endif()
  dravo_pch_owner(dravo_pch_core HEADERS ${dravo_pch_core_headers} LIBS Qt6::Core)
  dravo_pch_owner(dravo_pch_gui HEADERS ${dravo_pch_core_headers} ${dravo_pch_gui_headers}
                  LIBS Qt6::Widgets)
  dravo_pch_owner(dravo_pch_test HEADERS ${dravo_pch_core_headers} ${dravo_pch_test_headers}
                  LIBS Qt6::Core GTest::gtest GTest::gmock)
  dravo_pch_owner(dravo_pch_test_gui
                  HEADERS ${dravo_pch_core_headers} ${dravo_pch_gui_headers} ${dravo_pch_test_headers}
                  LIBS Qt6::Widgets GTest::gtest GTest::gmock)
  # The test headers are made with the test code's flags (dravo_mark_test_code() ran before they
  # existed).
  set_target_properties(dravo_pch_test dravo_pch_test_gui PROPERTIES DRAVO_TEST_CODE ON)
  set(owners dravo_pch_core dravo_pch_gui dravo_pch_test dravo_pch_test_gui)
  # The options every target starts with (add_compile_options of the top directory).
  get_directory_property(shared_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirs})
    if(dir MATCHES "/tests/fuzz$")
      continue()
    endif()
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS own)
      if(t IN_LIST owners)
        continue()
      endif()
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      get_target_property(pch ${t} PRECOMPILE_HEADERS)
      get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(options ${t} COMPILE_OPTIONS)
      if(NOT options)
        set(options)
      endif()
      if(pch OR reuse OR NOT options STREQUAL shared_options)
        continue()
      endif()
      # A symbol visibility of its own is a compile flag the shared headers were not built with
      # (clang refuses them).
      get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
      get_target_property(inlinesHidden ${t} VISIBILITY_INLINES_HIDDEN)
      if(visibility OR inlinesHidden)
        continue()
      endif()
      get_target_property(sources ${t} SOURCES)
      set(cxx)
      set(other)
      foreach(s IN LISTS sources)
        if(s MATCHES "\\.(cpp|cc|cxx)$")
          list(APPEND cxx ${s})
        elseif(s MATCHES "\\.(c|s|S|asm)$" OR s MATCHES "^\\$<")
          list(APPEND other ${s})
        endif()
      endforeach()
      if(NOT cxx OR other)
        continue()
      endif()
      dravo_link_closure(${t} closure)
      if(NOT "Qt6::Core" IN_LIST closure)
        continue()
      endif()
      set(inherited OFF)
      foreach(l IN LISTS closure)
        get_target_property(imported ${l} IMPORTED)
        if(NOT imported AND NOT l STREQUAL t)
          get_target_property(iface_options ${l} INTERFACE_COMPILE_OPTIONS)
          if(iface_options)
            set(inherited ON)
          endif()
        endif()
      endforeach()
      if(inherited)
        continue()
      endif()
      if("GTest::gtest" IN_LIST closure)
        # A benchmark that links the test helpers keeps the build type's flags, which the test
        # headers were not made with.
        get_target_property(test_code ${t} DRAVO_TEST_CODE)
        if(NOT test_code)
          continue()
        endif()
        set(owner dravo_pch_test)
      else()
        set(owner dravo_pch_core)
      endif()
      if("Qt6::Widgets" IN_LIST closure)
        set(owner ${owner}_gui)
        string(REPLACE "dravo_pch_core_gui" "dravo_pch_gui" owner ${owner})
      endif()
      target_precompile_headers(${t} REUSE_FROM ${owner})
      get_target_property(tdir ${t} SOURCE_DIR)
      # The moc sources of a target whose headers hold no Qt meta-object macro compile nothing:
      # loading a precompiled header for them would cost more than the whole compile.
      get_target_property(automoc ${t} AUTOMOC)
      if(automoc)
        set(meta OFF)
        foreach(s IN LISTS sources)
          if(s MATCHES "\\.(h|hpp)$")
            if(NOT IS_ABSOLUTE ${s})
              set(s ${tdir}/${s})
            endif()
            if(EXISTS ${s})
              file(STRINGS ${s} found REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
              if(found)
                set(meta ON)
                break()
              endif()
            endif()
          endif()
        endforeach()
        if(NOT meta)
          get_target_property(tbin ${t} BINARY_DIR)
          set_source_files_properties(${tbin}/${t}_autogen/mocs_compilation.cpp DIRECTORY ${tdir}
                                      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
      # A source compiled with options of its own (floating-point rules, sanitizer exceptions)
      # cannot use a header made without them. A source that includes no Qt header may use Qt's
      # keywords (slots, signals, emit...) as names, which the header's macros would replace.
      foreach(s IN LISTS cxx)
        get_source_file_property(sopts ${s} DIRECTORY ${tdir} COMPILE_OPTIONS)
        get_source_file_property(sflags ${s} DIRECTORY ${tdir} COMPILE_FLAGS)
        get_source_file_property(sdefs ${s} DIRECTORY ${tdir} COMPILE_DEFINITIONS)
        set(skip OFF)
        if(sopts OR sflags OR sdefs)
          set(skip ON)
        else()
          set(path ${s})
          if(NOT IS_ABSOLUTE ${path})
            set(path ${tdir}/${path})
          endif()
          if(EXISTS ${path})
            file(STRINGS ${path} lines REGEX
                 "^[ \t]*#[ \t]*include[ \t]*<Q|(^|[^A-Za-z0-9_])(slots|signals|emit|foreach|forever|Q_FOREACH)([^A-Za-z0-9_]|$)")
            set(qt_include OFF)
            set(keyword OFF)
            foreach(line IN LISTS lines)
              if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<Q")
                set(qt_include ON)
              else()
                set(keyword ON)
              endif()
            endforeach()
            if(keyword AND NOT qt_include)
              set(skip ON)
            endif()
          endif()
        endif()
        if(skip)
          set_source_files_properties(${s} DIRECTORY ${tdir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
