# ostrel_add_layer(<target> [URI <uri> CLASS_NAME <plugin class>] SOURCES ... [QML_FILES ...]
#                  [RESOURCES ...] [IMPORTS ...] [DEPENDENCIES ...] [PUBLIC_LIBS ...]
#                  [PRIVATE_LIBS ...])
#
# One layer of the client: a static library and, given a URI, its static QML module. Paths are
# relative to src/, as the folders' sources.cmake list them; a QML file's resource path is relative
# to the folder that calls this (qrc:/<uri as a path>/<that relative path>).
#
# A layer's headers are reachable as "<folder>/<file>.h" only from the layer itself and from the
# layers that link it: each layer gets its own include root in the build folder, holding one
# forwarding header per header it lists. src/ itself is never an include path, so including a
# header of a higher layer (or one no folder lists) fails to compile.
function(ostrel_add_layer target)
  cmake_parse_arguments(ARG "" "URI;CLASS_NAME"
                        "SOURCES;QML_FILES;RESOURCES;IMPORTS;DEPENDENCIES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  # Qt names a QML file's resource after its path as given: relative to the calling folder.
  set(_src ${PROJECT_SOURCE_DIR}/src)
  foreach(_kind SOURCES QML_FILES RESOURCES)
    set(_relative_files "")
    foreach(_file IN LISTS ARG_${_kind})
      file(RELATIVE_PATH _relative "${CMAKE_CURRENT_SOURCE_DIR}" "${_src}/${_file}")
      list(APPEND _relative_files "${_relative}")
    endforeach()
    set(ARG_${_kind} ${_relative_files})
  endforeach()

  qt_add_library(${target} STATIC)
  if(ARG_URI)
    string(REPLACE "." "/" _uri_path "${ARG_URI}")
    set(_imports "")
    if(ARG_IMPORTS)
      set(_imports IMPORTS ${ARG_IMPORTS})
    endif()
    qt_add_qml_module(${target}
      URI ${ARG_URI}
      VERSION 1.0
      # The C++ types use QtQuick's value types (color) and the lower layers' types (a base class,
      # a property's type), which the QML tools resolve through these.
      DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
      CLASS_NAME ${ARG_CLASS_NAME}
      OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${_uri_path}
      ${_imports}
      QML_FILES ${ARG_QML_FILES}
      SOURCES ${ARG_SOURCES}
      RESOURCES ${ARG_RESOURCES}
    )
    # Byte code only: the C++ that qmlcachegen would write besides is slow to compile, and it
    # declares its locals in an order that changes from run to run, so no two clones would share
    # its objects in ccache. The byte code still spares the engine compiling QML at start.
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    # Each QML file's byte code comes as a generated source of its own: little to compile, but
    # each parses Qt's QML headers again. Compiled in batches (a unity build), a layer's QML
    # costs a few compilations instead of one a file. The layer's own sources stay out of these
    # batches: they make batches of their own below (cmake/unity_build.cmake).
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 24)
    set(_own_sources ${ARG_SOURCES})
    list(FILTER _own_sources INCLUDE REGEX "\\.cpp$")
    set_source_files_properties(${_own_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  else()
    target_sources(${target} PRIVATE ${ARG_SOURCES})
  endif()

  # The forwarding headers; ones left from headers no longer listed here are removed.
  set(_root ${PROJECT_BINARY_DIR}/layer-include/${target})
  set(_wanted "")
  set(_source_dirs "")
  foreach(_file IN LISTS ARG_SOURCES)
    get_filename_component(_file "${_file}" ABSOLUTE)
    get_filename_component(_dir "${_file}" DIRECTORY)
    list(APPEND _source_dirs "${_dir}")
    if(_file MATCHES "\\.h$")
      file(RELATIVE_PATH _relative "${_src}" "${_file}")
      list(APPEND _wanted "${_root}/${_relative}")
      # Relative to the forwarding header, so two clones with their build folders inside them
      # write the same header and share compiler-cache entries.
      get_filename_component(_forward_dir "${_root}/${_relative}" DIRECTORY)
      file(RELATIVE_PATH _target "${_forward_dir}" "${_file}")
      file(CONFIGURE OUTPUT "${_root}/${_relative}" CONTENT "#include \"${_target}\"\n" @ONLY)
    endif()
  endforeach()
  file(GLOB_RECURSE _present LIST_DIRECTORIES false "${_root}/*")
  foreach(_file IN LISTS _present)
    if(NOT _file IN_LIST _wanted)
      file(REMOVE "${_file}")
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${_root})
  # The generated QML type registration includes each registered header by its bare file name.
  list(REMOVE_DUPLICATES _source_dirs)
  target_include_directories(${target} PRIVATE ${_source_dirs})

  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS} ostrel_warnings)
  ostrel_unity_build(${target} BATCH_SIZE ${OSTREL_LIBRARY_UNITY_BATCH_SIZE})
  if(ARG_URI)
    ostrel_precompile_headers(${target} ${OSTREL_CLIENT_HEADERS})
  else()
    ostrel_precompile_headers(${target} ${OSTREL_QT_CORE_HEADERS})
  endif()
endfunction()
