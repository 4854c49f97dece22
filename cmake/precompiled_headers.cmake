# Precompiled headers: the outside headers (standard library, Qt, QCoro, JSON) that nearly every
# source of a library includes are parsed once for the library instead of once for each source.
# Only headers from outside the project go here, so a client layer still cannot reach a higher
# layer's headers through them.
option(OSTREL_PRECOMPILE_HEADERS "Precompile the common outside headers of each library" ON)

set(OSTREL_STD_HEADERS <algorithm> <chrono> <functional> <memory> <optional> <string> <vector>)
set(OSTREL_QT_CORE_HEADERS ${OSTREL_STD_HEADERS}
    <QDateTime> <QList> <QObject> <QPointer> <QString> <QStringList> <QVariant>)
# A library that is a QML module also has QCoro and JSON at hand.
set(OSTREL_CLIENT_HEADERS ${OSTREL_QT_CORE_HEADERS}
    <qqmlintegration.h> <qcoro/qcorotask.h> <nlohmann/json.hpp>)

# ostrel_precompile_headers(<target> header...): for a library of six or more sources. Making the
# precompiled header costs about as much as compiling one source, and each source that uses it
# saves about a third of its time, so a smaller library would gain nothing.
function(ostrel_precompile_headers target)
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  # Only the library's own sources count, not the QML tools' generated ones.
  list(FILTER _sources EXCLUDE REGEX "\\.rcc/|_autogen/|qmltyperegistrations|plugin")
  list(LENGTH _sources _count)
  if(OSTREL_PRECOMPILE_HEADERS AND _count GREATER_EQUAL 6)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
