/*
 * Replaces checking an installer and starting it with a fixed answer and a recorded list, so
 * update tests choose the first result and inspect the second without running a program.
 */
#pragma once

#include "capture_server.h"
#include "services/app_update_service.h"
#include "services/platform/installer_verifier.h"
#include "services/platform/program_launcher.h"
#include "stand_in_server.h"

#include <QStringList>

// Trusts every file, or none.
struct FixedVerifier final : InstallerVerifier {
    explicit FixedVerifier(bool answer) : answer(answer) {}
    bool verify(const QString&) const override { return answer; }
    bool answer;
};

// Records what would have been started.
struct RecordingLauncher final : ProgramLauncher {
    bool start(const QString& file) const override {
        started << file;
        return true;
    }
    // Mutable because the interface's start is const.
    mutable QStringList started;
};
