/*
 * Turns Qt's network state into the list of connection kinds that listeners of Connectivity
 * receive. Either of two change signals leads to notify(), which reads the current state afresh,
 * maps it through kinds() and emits the result unless it is empty. createSystemConnectivity()
 * loads a backend first, because the QNetworkInformation instance exists only once one is loaded.
 */
#include "connectivity_network_information.h"

#include <QtGlobal>

NetworkInformationConnectivity::NetworkInformationConnectivity(QNetworkInformation& information,
                                                               QObject* parent)
    : Connectivity(parent), m_information(information) {
    // Both signals share one slot that takes no arguments, so a change of both properties can emit
    // the same kinds twice.
    connect(&information, &QNetworkInformation::reachabilityChanged, this,
            &NetworkInformationConnectivity::notify);
    connect(&information, &QNetworkInformation::transportMediumChanged, this,
            &NetworkInformationConnectivity::notify);
}

QStringList NetworkInformationConnectivity::kinds(QNetworkInformation::Reachability reachability,
                                                  QNetworkInformation::TransportMedium medium) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // The empty list is the mark for "nothing known", which notify() drops. It differs from
    // "none", which is a real report of being offline.
    if (reachability == R::Unknown) {
        return {};
    }
    // Tested before the medium, so a disconnected device gives "none" even if the medium still
    // reads WiFi.
    if (reachability == R::Disconnected) {
        return {QStringLiteral("none")};
    }
    switch (medium) {
    case M::Ethernet:
        return {QStringLiteral("ethernet")};
    case M::WiFi:
        return {QStringLiteral("wifi")};
    case M::Cellular:
        return {QStringLiteral("mobile")};
    case M::Bluetooth:
        return {QStringLiteral("bluetooth")};
    // An unknown medium still counts as a connection: reachable without a named medium gives
    // "other", not "none".
    default:
        return {QStringLiteral("other")};
    }
}

void NetworkInformationConnectivity::notify() {
    const QStringList current =
        kinds(m_information.reachability(), m_information.transportMedium());
    if (!current.isEmpty()) {
        emit changed(current);
    }
}

namespace {

// The default backend needs NetworkManager; without it (a headless machine) the glib backend
// still reports reachability.
QNetworkInformation* loadNetworkInformation() {
    // The order matters: a backend already loaded is reused, and the search by feature runs only
    // when the default one fails.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return QNetworkInformation::instance();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<Connectivity> createSystemConnectivity() {
    QNetworkInformation* information = loadNetworkInformation();
    if (!information) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            qWarning("No network information backend: synchronisation will not start by itself "
                     "when the network comes back (available: %s)",
                     qPrintable(QNetworkInformation::availableBackends().join(", ")));
        }
        return nullptr;
    }
    // The object keeps a reference to Qt's single instance and does not own it.
    return std::make_unique<NetworkInformationConnectivity>(*information);
}
