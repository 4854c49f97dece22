#pragma once

#include "printer_address.h"
#include "receipt_preview.h"
#include "services/api_client.h"
#include "services/receipt_printer/print_outcome.h"
#include "services/receipts/receipt_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlintegration.h>

// The "Printer and receipt" page: the stored settings as typed (nothing is stored until "Save",
// and a refused "Save" keeps every field as typed), a sample sale's receipt at the chosen paper
// width, and the test page sent through the connection as typed.
class PrinterSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The stored settings: the page starts from them and "Save" writes them.
    Q_PROPERTY(ReceiptSettings* settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QStringList connectionKinds READ connectionKinds CONSTANT)
    Q_PROPERTY(int connectionKind READ connectionKind WRITE setConnectionKind NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasPrinter READ hasPrinter NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressLabel READ addressLabel NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressHint READ addressHint NOTIFY fieldsChanged)
    // Shown once "Save" or "Print test page" has been pressed, then kept up to date as typed.
    Q_PROPERTY(QString addressError READ addressError NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList papers READ papers CONSTANT)
    Q_PROPERTY(int paper READ paper WRITE setPaper NOTIFY fieldsChanged)
    Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY fieldsChanged)
    Q_PROPERTY(QString shopAddress READ shopAddress WRITE setShopAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY fieldsChanged)
    Q_PROPERTY(bool printAutomatically READ printAutomatically WRITE setPrintAutomatically NOTIFY
                   fieldsChanged)
    Q_PROPERTY(bool openDrawer READ openDrawer WRITE setOpenDrawer NOTIFY fieldsChanged)
    // The cashiers' discount limit in %, as typed; only an administrator signed in may change it
    // (the signed-in role is read from the session given as `api`).
    Q_PROPERTY(QString discountLimit READ discountLimit WRITE setDiscountLimit NOTIFY fieldsChanged)
    Q_PROPERTY(QString discountLimitError READ discountLimitError NOTIFY fieldsChanged)
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSetDiscountLimit READ canSetDiscountLimit NOTIFY fieldsChanged)
    // Only printers fed raw bytes (network, serial, device file) have a drawer connector.
    Q_PROPERTY(bool canOpenDrawer READ canOpenDrawer NOTIFY fieldsChanged)
    // The sample sale as it will come out on the chosen paper.
    Q_PROPERTY(ReceiptPicture* preview READ preview CONSTANT)
    Q_PROPERTY(QString previewCaption READ previewCaption NOTIFY previewChanged)
    Q_PROPERTY(bool testPageBusy READ testPageBusy NOTIFY testPageChanged)
    Q_PROPERTY(QString testPageMessage READ testPageMessage NOTIFY testPageChanged)
    Q_PROPERTY(bool testPagePrinted READ testPagePrinted NOTIFY testPageChanged)

public:
    using Kind = ReceiptSettings::ConnectionKind;
    // The paper presets, in the order `papers` lists them.
    using Paper = ReceiptSettings::Paper;

    struct Fields {
        Kind kind = Kind::None;
        QString address;
        Paper paper = Paper::Paper80mm;
        QString shopName;
        QString shopAddress;
        QString footer;
        bool printAutomatically = true;
        bool openDrawer = true;
        QString discountLimit;
    };

    explicit PrinterSettingsState(QObject* parent = nullptr);

    ReceiptSettings* settings() const { return m_settings; }
    void setSettings(ReceiptSettings* settings);
    Fields fields() const { return m_fields; }

    QStringList connectionKinds() const;
    int connectionKind() const { return int(m_fields.kind); }
    void setConnectionKind(int kind);
    QString address() const { return m_fields.address; }
    void setAddress(const QString& address);
    bool hasPrinter() const { return m_fields.kind != Kind::None; }
    QString addressLabel() const { return printeraddress::addressLabel(m_fields.kind); }
    QString addressHint() const { return printeraddress::addressHint(m_fields.kind); }
    QString addressError() const;
    QStringList papers() const;
    int paper() const { return int(m_fields.paper); }
    void setPaper(int paper);
    QString shopName() const { return m_fields.shopName; }
    void setShopName(const QString& name);
    QString shopAddress() const { return m_fields.shopAddress; }
    void setShopAddress(const QString& address);
    QString footer() const { return m_fields.footer; }
    void setFooter(const QString& footer);
    bool printAutomatically() const { return m_fields.printAutomatically; }
    void setPrintAutomatically(bool on);
    bool openDrawer() const { return m_fields.openDrawer; }
    void setOpenDrawer(bool on);
    bool canOpenDrawer() const;
    QString discountLimit() const { return m_fields.discountLimit; }
    void setDiscountLimit(const QString& text);
    // "Type a percentage from 0 to 100" once a save found it unusable; empty otherwise.
    QString discountLimitError() const;
    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api);
    bool canSetDiscountLimit() const { return m_canSetDiscountLimit; }

    ReceiptPicture* preview() const { return m_preview; }
    QString previewCaption() const;

    bool testPageBusy() const { return m_testPageBusy; }
    QString testPageMessage() const { return m_testPageMessage; }
    bool testPagePrinted() const { return m_testPagePrinted; }

    // Checks the address; when it is usable writes the fields to the stored settings, announces
    // `saved` and returns true, otherwise shows why and keeps everything as typed.
    Q_INVOKABLE bool save();
    // Sends a test page through the connection as typed (not yet saved); the outcome arrives in
    // testPageMessage. Nothing while one is on its way or the address is unusable.
    Q_INVOKABLE void printTestPage();

signals:
    void settingsChanged();
    void fieldsChanged();
    void previewChanged();
    void testPageChanged();
    void saved();
    void testPageFinished();

private:
    template <typename T> void change(T& field, const T& value, bool redraw);
    // The fields written to `settings` (the stored ones, or a scratch copy for a test page).
    void writeTo(ReceiptSettings& settings) const;
    void redrawPreview();
    void finishTestPage(const PrintOutcome& outcome, const QString& pdfFolder);

    Fields m_fields;
    bool m_showAddressError = false;
    ReceiptPicture* m_preview;
    bool m_testPageBusy = false;
    QString m_testPageMessage;
    bool m_testPagePrinted = false;
    QPointer<ReceiptSettings> m_settings;
    QPointer<ApiClient> m_api;
    bool m_canSetDiscountLimit = false;
    bool m_showDiscountLimitError = false;
};
