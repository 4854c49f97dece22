#pragma once

#include "document_detail_state.h"
#include "document_editor_state.h"
#include "features/area_services.h"
#include "features/documents/document_entries.h"
#include "features/legal_links.h"
#include "services/api_client.h"
#include "services/local_database.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <vector>

// The documents area: the shop's business documents from the server, filtered by type, with
// their count and total; opens one in the detail sheet and opens the editor for a new one.
class DocumentsPageState : public AreaServices, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString selectedFilter READ selectedFilter NOTIFY stateChanged)
    Q_PROPERTY(QList<DocumentFilterChip> filterChips READ filterChips NOTIFY stateChanged)
    Q_PROPERTY(QList<DocumentCardSummary> cards READ cards NOTIFY stateChanged)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY stateChanged)
    Q_PROPERTY(bool hasTypes READ hasTypes NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(DocumentDetailState* detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(DocumentEditorPageState* editor READ editor NOTIFY editorChanged)

public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* loadFailedMessage =
        "Documents could not be loaded. Check your permission and connection.";
    static constexpr const char* openFailedMessage = "Could not open this document.";
    static constexpr const char* allFilter = "all";
    static constexpr double threeColumnsFromWidth = 900;
    static constexpr double twoColumnsFromWidth = 600;

    explicit DocumentsPageState(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QString selectedFilter() const { return m_selectedFilter; }
    const std::vector<Json>& documents() const { return m_documents; }
    const std::vector<Json>& types() const { return m_types; }
    bool hasTypes() const { return !m_types.empty(); }
    // The documents the grid shows: all, or those of the selected type, in the server's order.
    std::vector<Json> filteredDocuments() const;
    QList<DocumentFilterChip> filterChips() const;
    QList<DocumentCardSummary> cards() const;
    // "N document" / "N documents" · the money text of their total.
    static QString headerLineFor(const std::vector<Json>& documents);
    QString headerLine() const { return headerLineFor(m_documents); }
    QString emptyText() const;
    Q_INVOKABLE int columnsFor(double width) const;

    // Loads the types and the documents together; the outcome is the state. Never fails.
    Q_INVOKABLE void load();
    QCoro::Task<void> loadAsync();
    // Selecting a chip, also the selected one, sets the filter and rebuilds.
    Q_INVOKABLE void selectFilter(const QString& value);

    // Fetches the document and shows it in the detail sheet until the sheet closes.
    Q_INVOKABLE void openCard(int index);
    QCoro::Task<void> openDocument(Json document, bool printImmediately = false);
    // Opens the editor with the local products; after a save reloads, then prints when asked.
    Q_INVOKABLE void openCreator();
    QCoro::Task<void> openCreatorAsync();

    DocumentDetailState* detail() const { return m_detail; }
    DocumentEditorPageState* editor() const { return m_editor; }

    // For tests: the browser given to every detail sheet.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void stateChanged();
    void detailChanged();
    void editorChanged();

private:
    void setDetail(DocumentDetailState* detail);
    void setEditor(DocumentEditorPageState* editor);

    bool m_loading = true;
    QString m_errorText;
    QString m_selectedFilter = QString::fromLatin1(allFilter);
    std::vector<Json> m_documents;
    std::vector<Json> m_types;
    QPointer<DocumentDetailState> m_detail;
    QPointer<DocumentEditorPageState> m_editor;
    // The products for a new editor are being read; asking again meanwhile opens nothing.
    bool m_editorOpening = false;
    UrlOpener m_opener = openInSystemBrowser;
};
