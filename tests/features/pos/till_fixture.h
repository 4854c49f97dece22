#pragma once

#include "escpos_paper.h"
#include "fake_receipt_printer.h"
#include "features/pos/till_printer.h"
#include "pos_fixture.h"
#include "services/platform/preferences.h"
#include "services/receipts/receipt_settings.h"

#include <QTemporaryDir>
#include <chrono>

// The Sell area of PosFixture with the till's printer set to a network printer on loopback
// (`port`), the cashier "amina", and short time-outs so a printer that never answers fails fast.
struct TillFixture : PosFixture {
    TillFixture(const std::vector<Json>& products, quint16 port)
        : PosFixture(products), preferences(prefsFolder.filePath(QStringLiteral("prefs.ini"))),
          settings(&preferences) {
        settings.setConnectionKind(ReceiptSettings::ConnectionKind::Network);
        pointAt(port);
        settings.setShopName(QStringLiteral("Corner Shop"));
        settings.setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(700));
        till.setSettings(&settings);
        till.setDatabase(&database);
        till.setCashierName(QStringLiteral("amina"));
        state.setTill(&till);
    }

    void pointAt(quint16 port) { settings.setAddress(QStringLiteral("127.0.0.1:%1").arg(port)); }

    // The paper a job's bytes make at the profile's width.
    QStringList paperOf(const QByteArray& job) const {
        EscPosPaper paper(settings.columns());
        paper.feed(job);
        return paper.text();
    }

    QTemporaryDir prefsFolder;
    Preferences preferences;
    ReceiptSettings settings;
    TillPrinter till;
};
