#pragma once

#include <qcoro/qcorotask.h>

// Runs one step of the program's start-up to its end, running the event loop meanwhile. A step
// that fails is reported on the error output ("Ostrel Retail could not start: …") and gives false;
// it never leaves the program waiting. (QCoro::waitFor never returns for a task that throws.)
bool runStartupStep(QCoro::Task<void> step);
