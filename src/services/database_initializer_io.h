#pragma once

#include <qcoro/qcorotask.h>

// Loads the SQLite engine into the process and checks it by opening and closing an in-memory
// database. Every later database open of the program uses this in-process engine.
QCoro::Task<void> initializeLocalDatabase();
