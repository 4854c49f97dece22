// What several areas' modes put in place in the demo shop.
#include "features/pos/pos_page_state.h"
#include "run_task.h"
#include "services/local_database.h"
#include "shot_area.h"

#include <QUuid>

// Puts shared demo data in place: one function taps products into a cart, finding each id by the
// name shown in the product rows, and the other queues a stock adjustment in the local database. A
// name missing from the loaded rows adds nothing, so the product list has to be filled before the
// cart is.
void fillDemoCart(PosPageState& pos) {
    const QList<QPair<QString, int>> taps{{QStringLiteral("Baked beans 420 g"), 1},
                                          {QStringLiteral("Bottled water 500 ml"), 3},
                                          {QStringLiteral("Bread, brown 600 g"), 2},
                                          {QStringLiteral("Cooking oil 1 L"), 1}};
    for (const auto& [name, count] : taps) {
        for (const ProductRow& row : pos.products()->rows()) {
            if (row.name == name) {
                for (int i = 0; i < count; ++i) {
                    pos.addToCart(row.id);
                }
            }
        }
    }
}

// One fresh UUID serves as both the operation's id and its external_id, so the two agree and
// repeated calls stay distinct.
void queueRefusedAdjustment(LocalDatabase& database) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    runTask(database.queueOperation(id, QStringLiteral("inventory.adjust"),
                                    {{"external_id", id.toStdString()},
                                     {"product_id", "no-such-product"},
                                     {"quantity_delta", 1.0},
                                     {"movement_type", "received"},
                                     {"reason", "counted"}}));
}
