list(APPEND OSTREL_SOURCES
  app/tillora_app_state.cpp app/tillora_app_state.h
  app/command_line.cpp app/command_line.h
  app/qml_engine_setup.cpp app/qml_engine_setup.h
  app/startup_step.cpp app/startup_step.h
)
list(APPEND OSTREL_QML_FILES app/Main.qml)
