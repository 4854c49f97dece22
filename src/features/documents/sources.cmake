# The documents area: the list, the editor of a new document and the document sheet.
list(APPEND OSTREL_SOURCES
  features/documents/document_entries.h
  features/documents/document_json.cpp features/documents/document_json.h
  features/documents/document_line.h
  features/documents/document_detail_state.cpp features/documents/document_detail_state.h
  features/documents/document_editor_state.cpp features/documents/document_editor_state.h
  features/documents/documents_page_state.cpp features/documents/documents_page_state.h
)
list(APPEND OSTREL_QML_FILES
  features/documents/DocumentsPage.qml
  features/documents/DocumentEditorPage.qml
  features/documents/DocumentDetailSheet.qml
)
