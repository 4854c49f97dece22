# Helpers without any user interface that every layer may use.
list(APPEND OSTREL_SOURCES
  core/clock.h
  core/number_text.cpp core/number_text.h
  core/signalled_or_gone.h
)
