#pragma once

#include "features/area_services.h"
#include "features/printer/receipt_preview.h"
#include "services/receipt_printer/print_outcome.h"
#include "services/receipts/receipt_settings.h"
#include "services/receipts/shift_report_content.h"
#include "services/shifts/shift_store.h"
#include "shift_movement_row.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// The till's shift page: whether the shop works in shifts (an administrator turns it on or off),
// opening a shift with its counted float, pay-ins and pay-outs with their reason, the X report at
// any time, and the close with the counted cash, which keeps the Z report and queues it for the
// server. A report is shown as it prints and can be printed on the receipt printer.
class ShiftState : public AreaServices {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReceiptSettings* receiptSettings READ receiptSettings WRITE setReceiptSettings NOTIFY
                   receiptSettingsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY shiftChanged)
    Q_PROPERTY(bool shiftsRequired READ shiftsRequired NOTIFY shiftChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY shiftChanged)
    Q_PROPERTY(QString openedText READ openedText NOTIFY shiftChanged)
    Q_PROPERTY(QString floatText READ floatText NOTIFY shiftChanged)
    Q_PROPERTY(QString expectedCashText READ expectedCashText NOTIFY shiftChanged)
    Q_PROPERTY(QList<ShiftMovementRow> movements READ movements NOTIFY shiftChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last report taken (X or Z), as it prints.
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY reportChanged)
    Q_PROPERTY(QString reportTitle READ reportTitle NOTIFY reportChanged)
    Q_PROPERTY(QString reportText READ reportText NOTIFY reportChanged)
    Q_PROPERTY(ReceiptPicture* reportPicture READ reportPicture CONSTANT)

public:
    static constexpr const char* openedMessage = "Shift opened.";
    static constexpr const char* closedMessage =
        "Shift closed. The Z report is kept and will sync.";
    static constexpr const char* movementMessage = "Recorded.";
    static constexpr const char* amountError = "Type the amount as a number, 0 or more.";
    static constexpr const char* positiveAmountError = "Type an amount greater than 0.";
    static constexpr const char* reasonError = "Say why the cash moves.";
    static constexpr const char* alreadyOpenError = "A shift is already open on this till.";
    static constexpr const char* noShiftError = "No shift is open.";
    static constexpr const char* adminOnlyError =
        "Only an administrator can turn shifts on or off.";
    static constexpr const char* roleUnknownError =
        "Could not check your account with the server. Try again when online.";

    explicit ShiftState(QObject* parent = nullptr);

    ReceiptSettings* receiptSettings() const { return m_receiptSettings; }
    void setReceiptSettings(ReceiptSettings* settings);

    bool loaded() const { return m_loaded; }
    bool shiftsRequired() const { return m_required; }
    bool isOpen() const { return m_shift.has_value(); }
    QString openedText() const;
    QString floatText() const;
    QString expectedCashText() const;
    QList<ShiftMovementRow> movements() const { return m_movements; }
    bool busy() const { return m_busy; }
    bool hasReport() const { return m_report.has_value(); }
    QString reportTitle() const;
    QString reportText() const;
    ReceiptPicture* reportPicture() const { return m_picture; }
    const std::optional<receipts::ShiftReport>& report() const { return m_report; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void openShift(const QString& floatText);
    Q_INVOKABLE void payIn(const QString& amountText, const QString& reason);
    Q_INVOKABLE void payOut(const QString& amountText, const QString& reason);
    Q_INVOKABLE void takeXReport();
    Q_INVOKABLE void closeShift(const QString& countedText);
    Q_INVOKABLE void printReport();
    Q_INVOKABLE void setShiftsRequired(bool required);

    // The awaitable forms (tests); each returns the error shown, or an empty text when it worked.
    // Texts are read before the first suspension.
    QCoro::Task<void> reloadAsync();
    QCoro::Task<QString> openShiftAsync(const QString& floatText);
    QCoro::Task<QString> recordMovementAsync(shifts::CashMovement::Kind kind,
                                             const QString& amountText, const QString& reason);
    QCoro::Task<QString> takeXReportAsync();
    QCoro::Task<QString> closeShiftAsync(const QString& countedText);
    QCoro::Task<QString> setShiftsRequiredAsync(bool required);
    QCoro::Task<PrintOutcome> printReportAsync();

signals:
    void receiptSettingsChanged();
    void shiftChanged();
    void busyChanged();
    void reportChanged();

private:
    QCoro::Task<QString> userName();
    void setBusy(bool busy);
    void showReport(receipts::ShiftReport report);
    static QString show(const QString& message);

    QPointer<ReceiptSettings> m_receiptSettings;
    bool m_loaded = false;
    bool m_required = false;
    std::optional<shifts::OpenShift> m_shift;
    double m_expectedCash = 0;
    QList<ShiftMovementRow> m_movements;
    bool m_busy = false;
    std::optional<receipts::ShiftReport> m_report;
    ReceiptPicture* m_picture;
};
