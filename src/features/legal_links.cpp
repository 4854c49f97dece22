/*
 * Builds the address of a legal page on the configured site and opens it through a replaceable
 * opener, telling the user when that fails.
 */
#include "legal_links.h"

#include "kit/snack_bar.h"

#include <QDesktopServices>

QUrl legalPageUrl(const ServerConfig& config, LegalPage page) {
    switch (page) {
    case LegalPage::privacyPolicy:
        return config.siteUrl(QStringLiteral("/privacy-policy"));
    case LegalPage::deleteAccount:
        return config.siteUrl(QStringLiteral("/delete-account"));
    }
    return {};
}

bool openInSystemBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QCoro::Task<void> openLegalLink(QPointer<QObject> screen, QUrl url, UrlOpener opener) {
    // An empty opener counts as a failure; calling it would throw.
    const bool opened = opener && opener(url);
    if (!opened && screen)
        SnackBar::instance()->show(QString::fromLatin1(linkFailedMessage));
    co_return;
}
