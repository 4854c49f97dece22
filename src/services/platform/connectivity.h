#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

// Notifications of the device's current connection kinds, e.g. {"wifi"}, {"ethernet"}, or
// {"none"} when there is no connection. The sync engine listens; tests send their own.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed(const QStringList& kinds);
};

// The operating system's notifications; null when this machine has no backend for them (reported
// once on the console).
std::unique_ptr<Connectivity> createSystemConnectivity();
