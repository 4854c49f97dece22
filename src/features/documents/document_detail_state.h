#pragma once

#include "features/documents/document_entries.h"
#include "features/legal_links.h"
#include "services/api_client.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// One business document shown in full in the documents area's sheet: the status chip and its
// changes, the printable form opened in the browser (single-flight), and the top notice that
// reports a failed print. Everything shown is read from the record fetched when the sheet opened;
// only the status follows the user's changes.
class DocumentDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the documents area")
    Q_PROPERTY(QString typeLabel READ typeLabel CONSTANT)
    Q_PROPERTY(QString number READ number CONSTANT)
    Q_PROPERTY(QString counterpartyName READ counterpartyName CONSTANT)
    Q_PROPERTY(bool phoneShown READ phoneShown CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
    Q_PROPERTY(bool emailShown READ emailShown CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString issueDate READ issueDate CONSTANT)
    Q_PROPERTY(bool dueDateShown READ dueDateShown CONSTANT)
    Q_PROPERTY(QString dueDate READ dueDate CONSTANT)
    Q_PROPERTY(QList<DocumentItemLine> items READ items CONSTANT)
    Q_PROPERTY(QString subtotalText READ subtotalText CONSTANT)
    Q_PROPERTY(QString discountText READ discountText CONSTANT)
    Q_PROPERTY(QString taxText READ taxText CONSTANT)
    Q_PROPERTY(QString totalText READ totalText CONSTANT)
    Q_PROPERTY(bool notesShown READ notesShown CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(QList<DocumentChoice> statusOptions READ statusOptions CONSTANT)
    Q_PROPERTY(QString currentStatus READ currentStatus NOTIFY currentStatusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY currentStatusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY currentStatusChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
    Q_PROPERTY(QString printButtonText READ printButtonText NOTIFY printingChanged)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool printImmediately READ printImmediately CONSTANT)

public:
    using Json = nlohmann::ordered_json;
    // Runs after every successful status change and is waited for (the list reloads).
    using ChangeCallback = std::function<QCoro::Task<void>()>;

    static constexpr const char* statusFailedMessage =
        "You do not have permission to change this status.";
    static constexpr const char* printFailedMessage = "Could not open the printable document.";
    static constexpr int defaultNoticeMs = 6000;

    DocumentDetailState(ApiClient* api, Json record, ChangeCallback onChanged,
                        bool printImmediately, QObject* parent = nullptr);

    const Json& record() const { return m_record; }
    QString typeLabel() const;
    QString number() const;
    QString counterpartyName() const;
    bool phoneShown() const;
    QString phone() const;
    bool emailShown() const;
    QString email() const;
    QString issueDate() const;
    bool dueDateShown() const;
    QString dueDate() const;
    QList<DocumentItemLine> items() const;
    QString subtotalText() const;
    QString discountText() const;
    QString taxText() const;
    QString totalText() const;
    bool notesShown() const;
    QString notes() const;
    QList<DocumentChoice> statusOptions() const;
    QString currentStatus() const { return m_currentStatus; }
    QString statusText() const { return m_currentStatus.toUpper(); }
    QColor statusColor() const;
    bool printing() const { return m_printing; }
    QString printButtonText() const;
    bool noticeShown() const { return m_noticeShown; }
    QString noticeText() const { return m_noticeText; }
    bool printImmediately() const { return m_printImmediately; }
    bool isClosed() const { return m_closed; }

    // Sends the new status (also the current one); on success the chip follows and the list
    // reloads, on any failure the snack-bar shows the permission message.
    Q_INVOKABLE void changeStatus(const QString& status);
    QCoro::Task<void> changeStatusAsync(QString status);
    // Asks the server for the printable form's address and opens it in the browser. Does nothing
    // while a print request runs.
    Q_INVOKABLE void printDocument();
    QCoro::Task<void> printDocumentAsync();
    // Shows `message` in the top notice, replacing the one shown, for the notice time.
    Q_INVOKABLE void showTopNotice(const QString& message);
    // The notice's close button.
    Q_INVOKABLE void closeNotice();
    // The view's first frame: prints once when asked to print at once.
    Q_INVOKABLE void firstFrameShown();
    // The sheet was closed: the notice goes, outcomes of running requests are no longer shown.
    Q_INVOKABLE void close();

    // For tests: the browser and the notice time.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }
    void setNoticeDurationMs(int ms) { m_noticeMs = ms; }

signals:
    void currentStatusChanged();
    void printingChanged();
    void noticeChanged();
    void closed();

private:
    // Coroutines build no string literals (GCC 12 miscompiles them in a coroutine frame).
    QString statusPath() const;
    QString printPath() const;
    void setPrinting(bool printing);
    void removeNotice();

    QPointer<ApiClient> m_api;
    Json m_record;
    ChangeCallback m_onChanged;
    bool m_printImmediately;
    QString m_currentStatus;
    bool m_printing = false;
    bool m_firstFrameSeen = false;
    bool m_closed = false;
    bool m_noticeShown = false;
    QString m_noticeText;
    // Identifies the shown notice, so a timer only removes the notice it was started for.
    quint64 m_noticeSerial = 0;
    int m_noticeMs = defaultNoticeMs;
    UrlOpener m_opener = openInSystemBrowser;
};
