#pragma once

#include <QString>

// Starts a program file as a new process, without arguments and without a command shell; does not
// wait for it. False when it could not be started.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool start(const QString& file) const = 0;

    static const ProgramLauncher& system();
};
