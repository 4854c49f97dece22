#include "program_launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
class DetachedLauncher final : public ProgramLauncher {
public:
    bool start(const QString& file) const override {
#ifndef Q_OS_WIN
        // A downloaded file is not executable until it is marked so.
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner |
                                        QFileDevice::ExeUser);
#endif
        return QProcess::startDetached(QDir::toNativeSeparators(file), {});
    }
};
} // namespace

const ProgramLauncher& ProgramLauncher::system() {
    static const DetachedLauncher launcher;
    return launcher;
}
