# Unity builds that a second clone can still take from ccache.
#
# A batch of a target's sources is compiled as one source that includes them: the headers, the
# precompiled header and the templates they share are parsed and instantiated once per batch
# instead of once per source. CMake's own UNITY_BUILD writes each source's absolute path into its
# batch files, so a clone in another folder compiles different text and reuses none of them. Here
# the batch files include their sources by paths relative to themselves (the build folder lies
# inside the checkout in every clone), so every clone writes the same batches.
#
# The batched sources stay in the target, marked HEADER_FILE_ONLY: AUTOMOC still reads them, and
# a source's `#include "<name>.moc"` finds the generated file on the target's include path.
option(OSTREL_UNITY_BUILD "Compile sources in batches (off: each source on its own)" ON)
set(OSTREL_LIBRARY_UNITY_BATCH_SIZE 8 CACHE STRING "Library sources in one unity batch")

# ostrel_unity_build(<target> BATCH_SIZE <n>): batches of at most n of the target's .cpp sources.
# Call it in the folder that made the target, once its sources and their properties are final.
# Generated sources stay apart, and so do sources with settings of their own (definitions,
# options, include folders), which a batch would impose on its neighbours, and sources marked
# OSTREL_UNITY_APART (a file-wide `using namespace` that would reach the rest of a batch). The
# batches are kept out of CMake's own unity build, which a target may use besides for its
# generated sources. Two sources of one batch share one translation unit: their private helpers
# (anonymous namespace, static) need distinct names.
function(ostrel_unity_build target)
  cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
  if(NOT OSTREL_UNITY_BUILD OR NOT ARG_BATCH_SIZE)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  set(_batched "")
  foreach(_source IN LISTS _sources)
    if(NOT _source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(_source "${_source}" ABSOLUTE)
    set(_own_settings FALSE)
    foreach(_property GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
                      INCLUDE_DIRECTORIES HEADER_FILE_ONLY OSTREL_UNITY_APART)
      get_source_file_property(_value "${_source}" ${_property})
      if(_value)
        set(_own_settings TRUE)
      endif()
    endforeach()
    if(NOT _own_settings)
      list(APPEND _batched "${_source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _batched)
  # Sorted by path, so a batch's members do not depend on the order the sources were added in.
  list(SORT _batched)
  list(LENGTH _batched _count)
  if(_count LESS 2)
    return()
  endif()

  # Batches of equal size (45 sources in batches of 12: four of 11 or 12, not three and a rest).
  math(EXPR _batches "(${_count} + ${ARG_BATCH_SIZE} - 1) / ${ARG_BATCH_SIZE}")
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  set(_written "")
  set(_index 0)
  foreach(_batch RANGE 1 ${_batches})
    math(EXPR _end "${_count} * ${_batch} / ${_batches}")
    set(_content "// Generated at configure time: one batch of ${target}'s sources.\n")
    while(_index LESS _end)
      list(GET _batched ${_index} _source)
      file(RELATIVE_PATH _relative "${_dir}" "${_source}")
      string(APPEND _content "#include \"${_relative}\"\n")
      math(EXPR _index "${_index} + 1")
    endwhile()
    set(_file "${_dir}/unity_${_batch}.cpp")
    # Written only when its text changes, so a new configure rebuilds no batch that stayed as it was.
    file(CONFIGURE OUTPUT "${_file}" CONTENT "${_content}" @ONLY)
    list(APPEND _written "${_file}")
  endforeach()
  # Batches left from a larger source list would otherwise linger (harmless, but confusing).
  file(GLOB _present "${_dir}/unity_*.cpp")
  foreach(_file IN LISTS _present)
    if(NOT _file IN_LIST _written)
      file(REMOVE "${_file}")
    endif()
  endforeach()

  set_source_files_properties(${_batched} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${_written} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # GCC warns of a class with a member of a type from an anonymous namespace unless the class is
  # defined in the file being compiled, since in a header it would differ in every source that
  # includes it. Each batched source is such a file, only included.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${_written} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  target_sources(${target} PRIVATE ${_written})
endfunction()
