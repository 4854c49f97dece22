#pragma once

#include "services/local_database.h"
#include "shift_report.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

// The till's shifts in the local database: whether the shop works in shifts, the open shift, the
// cash paid into and out of the drawer, what a report counts, and the close, which keeps the Z
// report on the shift's row and queues it for the server in one transaction. A sign-out leaves a
// shift open: it belongs to the till, not to whoever is signed in.
namespace shifts {

inline constexpr const char* closeOperationType = "shift.close";
// "1" when selling needs an open shift; anything else, or nothing, means shifts are off.
inline constexpr const char* requiredSettingKey = "shifts_required";

struct OpenShift {
    QString id;
    std::string openedAt; // the outbox's UTC stamp form
    QString openedBy;
    double openingFloat = 0;
};

struct MovementRecord {
    CashMovement::Kind kind = CashMovement::Kind::PayIn;
    double amount = 0;
    QString reason;
    QString userName;
    std::string createdAt;
};

struct ClosedShift {
    OpenShift shift;
    std::string closedAt;
    QString closedBy;
    ShiftFigures figures;
    Json payload; // the queued shift.close operation's payload
};

QCoro::Task<bool> shiftsRequired(LocalDatabase& database);
QCoro::Task<void> setShiftsRequired(LocalDatabase& database, bool required);
// The open shift, if any.
QCoro::Task<std::optional<OpenShift>> currentShift(LocalDatabase& database);
// Whether the counter may sell now: shifts are off, or one is open.
QCoro::Task<bool> sellingAllowed(LocalDatabase& database);

// Opens a shift with the counted float. Fails (DatabaseError) while another one is open.
QCoro::Task<OpenShift> openShift(LocalDatabase& database, const QString& userName,
                                 double openingFloat);
// A pay-in or pay-out of a positive amount with its reason.
QCoro::Task<void> recordMovement(LocalDatabase& database, const QString& shiftId,
                                 CashMovement::Kind kind, double amount, const QString& reason,
                                 const QString& userName);
QCoro::Task<std::vector<MovementRecord>> movements(LocalDatabase& database, const QString& shiftId);

// What the shift's report counts up to `until` (a stamp): its sales and returns from the sales
// journal, its movements and its no-sale drawer openings.
QCoro::Task<ReportInput> reportInput(LocalDatabase& database, const OpenShift& shift,
                                     const std::string& until);

// Closes the shift with the counted cash: the row gains its close and its Z report, and one
// shift.close operation is queued, together or not at all.
QCoro::Task<ClosedShift> closeShift(LocalDatabase& database, const OpenShift& shift,
                                    const QString& userName, double countedCash);

// The shift.close payload (keys in a fixed order).
Json closePayload(const OpenShift& shift, const std::string& closedAt, const QString& closedBy,
                  const ShiftFigures& figures, const std::vector<MovementRecord>& movements);

} // namespace shifts
