# Settings that keep a clean build of everything short on a small machine and let a second clone
# (CI, another folder) take its objects from ccache. docs/benchmarks.md has the figures.

if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # mold links the hundred test programs in a fraction of the default linker's time.
  find_program(OSTREL_MOLD mold)
  if(OSTREL_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
  # Line tables and function names are enough for backtraces and profiles of an optimised build;
  # full debug information costs a fifth more compile time. A Debug build keeps -g.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# rcc writes each file's modification time into the generated source; a fixed time makes the
# source the same in every clone, so ccache can reuse its object.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "${CMAKE_COMMAND} -E env QT_RCC_SOURCE_DATE_OVERRIDE=1")

# Qt's test module puts each test's build and source folders on its command line, for
# QFINDTESTDATA, which these tests do not use. As absolute paths they would keep a second clone
# from reusing any test object, and give every test a definition of its own, so no test could use
# the tests' shared precompiled headers.
if(TARGET Qt6::Test)
  get_target_property(_ostrel_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER _ostrel_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_ostrel_test_definitions})
endif()
