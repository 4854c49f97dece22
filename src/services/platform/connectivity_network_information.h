#pragma once

#include "connectivity.h"

#include <QNetworkInformation>

// Connectivity from QNetworkInformation: a change of reachability or of the transport medium is
// one notification with the medium as the kind ("none" when disconnected). An unknown
// reachability says nothing and is not passed on.
class NetworkInformationConnectivity : public Connectivity {
    Q_OBJECT
public:
    explicit NetworkInformationConnectivity(QNetworkInformation& information,
                                            QObject* parent = nullptr);

    static QStringList kinds(QNetworkInformation::Reachability reachability,
                             QNetworkInformation::TransportMedium medium);

private:
    void notify();

    QNetworkInformation& m_information;
};
