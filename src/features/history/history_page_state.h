#pragma once

#include "features/area_services.h"
#include "features/gadget_list_model.h"
#include "features/pos/till_printer.h"
#include "features/printer/receipt_preview.h"
#include "history_entries.h"
#include "return_arithmetic.h"
#include "return_recorder.h"
#include "services/journal/sale_journal.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// The Sales view's state: the till's journal searched by receipt number, product and dates (and,
// when online, the sales of other tills from the server), one sale opened with its receipt
// preview, printed again, and items of it taken back.
class HistoryPageState : public AreaServices {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TillPrinter* till READ till WRITE setTill NOTIFY tillChanged)
    Q_PROPERTY(QString receiptSearch MEMBER m_receiptSearch NOTIFY searchChanged)
    Q_PROPERTY(QString productSearch MEMBER m_productSearch NOTIFY searchChanged)
    // Local dates as "yyyy-MM-dd"; empty leaves that side open.
    Q_PROPERTY(QString fromDate MEMBER m_fromDate NOTIFY searchChanged)
    Q_PROPERTY(QString toDate MEMBER m_toDate NOTIFY searchChanged)
    Q_PROPERTY(GadgetListModel* sales READ sales CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedDetail READ selectedDetail NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedIsSale READ selectedIsSale NOTIFY selectionChanged)
    Q_PROPERTY(GadgetListModel* selectedLines READ selectedLines CONSTANT)
    Q_PROPERTY(ReceiptPicture* receipt READ receipt CONSTANT)
    Q_PROPERTY(bool canReturn READ canReturn NOTIFY selectionChanged)
    Q_PROPERTY(bool returning READ returning NOTIFY returnChanged)
    Q_PROPERTY(QString reason MEMBER m_reason NOTIFY returnChanged)
    Q_PROPERTY(
        bool refundToOriginal READ refundToOriginal WRITE setRefundToOriginal NOTIFY returnChanged)
    Q_PROPERTY(QString refundText READ refundText NOTIFY returnChanged)
    Q_PROPERTY(bool canConfirmReturn READ canConfirmReturn NOTIFY returnChanged)

public:
    static constexpr const char* returnSavedMessage = "Return saved. It will sync automatically.";
    static constexpr const char* waitingText = "Waiting to sync";
    static constexpr const char* otherTillText = "Other till";

    explicit HistoryPageState(QObject* parent = nullptr);

    TillPrinter* till() const { return m_till; }
    void setTill(TillPrinter* till);
    GadgetListModel* sales() { return &m_sales; }
    GadgetListModel* selectedLines() { return &m_lines; }
    ReceiptPicture* receipt() { return &m_receipt; }
    bool loading() const { return m_loading; }
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedTitle() const;
    QString selectedDetail() const;
    bool selectedIsSale() const;
    bool canReturn() const;
    bool returning() const { return m_returning; }
    bool refundToOriginal() const { return m_refundToOriginal; }
    void setRefundToOriginal(bool original);
    QString refundText() const;
    bool canConfirmReturn() const { return m_refund.has_value(); }

    // The list for the search as it stands (and other tills' sales when the server answers).
    Q_INVOKABLE void search();
    QCoro::Task<void> searchAsync();
    // Opens one sale or return of the journal: its lines, what is left to take back, its receipt.
    Q_INVOKABLE void select(const QString& id);
    QCoro::Task<void> selectAsync(const QString& id);
    Q_INVOKABLE void closeSelection();
    // The opened sale's receipt once more on the till's printer.
    Q_INVOKABLE void reprint();
    Q_INVOKABLE void startReturn();
    Q_INVOKABLE void cancelReturn();
    // How many of a line to take back (kept within what is left of it).
    Q_INVOKABLE void setReturnQuantity(int line, double quantity);
    // Stores the return (stock back at once, one operation queued), prints its receipt, syncs.
    Q_INVOKABLE void confirmReturn();
    QCoro::Task<void> confirmReturnAsync();

signals:
    void tillChanged();
    void searchChanged();
    void loadingChanged();
    void selectionChanged();
    void returnChanged();

private:
    void showLines();
    void updateRefund();
    void drawReceipt();
    QCoro::Task<void> addOtherTills(const QList<SaleHistoryRow>& localRows);
    salereturn::ReturnOrder returnOrder() const;

    QPointer<TillPrinter> m_till;
    QString m_receiptSearch;
    QString m_productSearch;
    QString m_fromDate;
    QString m_toDate;
    GadgetListModel m_sales;
    GadgetListModel m_lines;
    ReceiptPicture m_receipt;
    bool m_loading = false;
    std::optional<salejournal::Entry> m_selected;
    QHash<QString, double> m_returned;
    bool m_returning = false;
    QString m_reason;
    bool m_refundToOriginal = true;
    std::vector<double> m_quantities;
    std::optional<salereturn::Refund> m_refund;
};
