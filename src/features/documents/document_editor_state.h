#pragma once

#include "document_line.h"
#include "features/documents/document_entries.h"
#include "features/product_list_model.h"
#include "services/api_client.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QVariantList>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <vector>

// The editor of a new business document: type, counterparty, lines (custom or from local
// products), dates, discount, tax and notes; the totals it shows; and the save that sends the
// document to the server as a draft or issued. It only creates; its result is the server's
// created document with `print_after` added, or nothing when closed without saving.
class DocumentEditorPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the documents area")
    Q_PROPERTY(QList<DocumentChoice> types READ types CONSTANT)
    Q_PROPERTY(QString selectedType READ selectedType WRITE setSelectedType NOTIFY typeChanged)
    Q_PROPERTY(int selectedTypeIndex READ selectedTypeIndex NOTIFY typeChanged)
    Q_PROPERTY(QString counterpartySectionTitle READ counterpartySectionTitle NOTIFY typeChanged)
    Q_PROPERTY(QString counterpartyNameLabel READ counterpartyNameLabel NOTIFY typeChanged)
    Q_PROPERTY(QString counterpartyName MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY fieldsChanged)
    Q_PROPERTY(QString discount READ discount WRITE setDiscount NOTIFY totalsChanged)
    Q_PROPERTY(QString tax READ tax WRITE setTax NOTIFY totalsChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY fieldsChanged)
    Q_PROPERTY(QQmlListProperty<DocumentLine> lines READ linesForView NOTIFY linesChanged)
    Q_PROPERTY(bool canRemoveLines READ canRemoveLines NOTIFY linesChanged)
    Q_PROPERTY(QString issueDateText READ issueDateText NOTIFY datesChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY datesChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY totalsChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY totalsChanged)
    Q_PROPERTY(QString taxText READ taxText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY busyChanged)
    Q_PROPERTY(QString issueText READ issueText NOTIFY busyChanged)
    Q_PROPERTY(ProductListModel* products READ products CONSTANT)
    Q_PROPERTY(int productCount READ productCount CONSTANT)
    Q_PROPERTY(
        QString productFilter READ productFilter WRITE setProductFilter NOTIFY productFilterChanged)

public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* invalidMessage =
        "Add the customer or supplier and at least one item.";
    static constexpr const char* saveFailedMessage =
        "The document could not be saved. Check your permission and connection.";
    static constexpr const char* notSetText = "Not set";
    static constexpr double buttonsSideBySideFromWidth = 520;
    static constexpr double maxContentWidth = 820;
    static const QDate earliestDate;
    static const QDate latestDate;

    // `types` are the server's type records (at least one); `products` the active local
    // products ordered by name (the shell's catalogue, shared, not copied).
    DocumentEditorPageState(ApiClient* api, std::vector<Json> types,
                            ProductListModel::SharedRows products, QObject* parent = nullptr);
    DocumentEditorPageState(ApiClient* api, std::vector<Json> types,
                            std::vector<ProductRow> products, QObject* parent = nullptr);

    // A date as year-month-day, the year padded to 4 digits: 2024-03-07.
    static QString dateValue(const QDate& date);

    QList<DocumentChoice> types() const;
    QString selectedType() const { return m_selectedType; }
    void setSelectedType(const QString& value);
    int selectedTypeIndex() const;
    QString counterpartySectionTitle() const;
    QString counterpartyNameLabel() const;
    QString counterpartyName() const { return m_name; }
    void setCounterparty(const QString& name, const QString& phone = {}, const QString& email = {},
                         const QString& address = {});
    QString discount() const { return m_discount; }
    void setDiscount(const QString& text);
    QString tax() const { return m_tax; }
    void setTax(const QString& text);
    QString notes() const { return m_notes; }
    void setNotes(const QString& text);

    const QList<DocumentLine*>& lines() const { return m_lines; }
    // The lines for the view, which reads them only: lines come and go through addLine and
    // removeLine.
    QQmlListProperty<DocumentLine> linesForView();
    bool canRemoveLines() const { return m_lines.size() > 1; }
    // Appends a custom line: no description, quantity "1", unit price "0".
    Q_INVOKABLE void addLine();
    // Appends a line with the description, quantity "1" and the price's plain number text (a
    // stored price is a real number: 2500 is filled in as 2500.0).
    void addLine(const QString& description, double unitPrice);
    // Appends a line for the product at `row` of the (filtered) product list.
    Q_INVOKABLE void addProduct(int row);
    // Removes a line while more than one is left.
    Q_INVOKABLE void removeLine(DocumentLine* line);

    QDate issueDate() const { return m_issueDate; }
    std::optional<QDate> dueDate() const { return m_dueDate; }
    QString issueDateText() const { return dateValue(m_issueDate); }
    QString dueDateText() const;
    // Where the date picker starts for the issue or the due date, as [year, month, day].
    Q_INVOKABLE QVariantList pickerStart(bool due) const;
    // A date confirmed in the picker (within 2020-01-01 … 2100-01-01).
    Q_INVOKABLE void pickDate(bool due, int year, int month, int day);

    double subtotal() const;
    double total() const;
    QString subtotalText() const;
    QString discountText() const;
    QString taxText() const;
    QString totalText() const;

    // The body of POST /documents for the entries as they are now.
    Json body(bool issueAndPrint) const;
    // Whether the entries can be sent: a counterparty name and at least one valid line.
    bool isComplete() const;

    bool busy() const { return m_busy; }
    QString saveText() const;
    QString issueText() const;
    Q_INVOKABLE void save(bool issueAndPrint = false);
    QCoro::Task<void> saveAsync(bool issueAndPrint);
    // The close control: ends the editor without a result.
    Q_INVOKABLE void cancel();

    ProductListModel* products() { return &m_productModel; }
    int productCount() const { return static_cast<int>(m_allProducts->size()); }
    QString productFilter() const { return m_productFilter; }
    // Narrows the "Add product" list by name, SKU or barcode.
    void setProductFilter(const QString& text);

    Q_INVOKABLE bool buttonsSideBySide(double width) const {
        return width >= buttonsSideBySideFromWidth;
    }

    bool isFinished() const { return m_finished; }
    // The created document with `print_after`, after a successful save.
    const std::optional<Json>& result() const { return m_result; }

signals:
    void typeChanged();
    void fieldsChanged();
    void linesChanged();
    void datesChanged();
    void totalsChanged();
    void busyChanged();
    void productFilterChanged();
    // The editor ended, with or without a result.
    void finished();

private:
    const Json* selectedTypeData() const;
    std::vector<const DocumentLine*> validLines() const;
    void appendLine(const QString& description, const QString& unitPrice);
    void setBusy(bool busy);
    void finish(std::optional<Json> result);

    QPointer<ApiClient> m_api;
    std::vector<Json> m_types;
    ProductListModel::SharedRows m_allProducts;
    ProductListModel m_productModel;
    QString m_productFilter;
    QString m_selectedType;
    QString m_name;
    QString m_phone;
    QString m_email;
    QString m_address;
    QString m_discount = QStringLiteral("0");
    QString m_tax = QStringLiteral("0");
    QString m_notes;
    QList<DocumentLine*> m_lines;
    QDate m_issueDate;
    std::optional<QDate> m_dueDate;
    bool m_busy = false;
    bool m_finished = false;
    std::optional<Json> m_result;
};
