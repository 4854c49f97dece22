#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

// The welcome tour's state: five fixed pages, the current one, and which buttons it shows. The
// tour closes only through "Open inventory" (page 1) or "Start using Ostrel Retail" (last page).
class WelcomeTourState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell each time the tour is shown")
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(QString iconName READ iconName NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString text READ text NOTIFY pageChanged)
    Q_PROPERTY(bool showBack READ showBack NOTIFY pageChanged)
    Q_PROPERTY(bool showOpenInventory READ showOpenInventory NOTIFY pageChanged)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY pageChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    struct Page {
        const char* icon;
        const char* title;
        const char* text;
    };
    static const Page pages[5];
    static constexpr int inventoryPage = 1;

    explicit WelcomeTourState(QObject* parent = nullptr);

    int pageIndex() const { return m_page; }
    int pageCount() const { return 5; }
    QString iconName() const;
    QString title() const;
    QString text() const;
    bool showBack() const { return m_page > 0; }
    bool showOpenInventory() const { return m_page == inventoryPage; }
    QString mainLabel() const;
    bool isOpen() const { return m_open; }

    Q_INVOKABLE void back();
    // "Next", or on the last page "Start using Ostrel Retail", which closes the tour.
    Q_INVOKABLE void advance();
    // Asks the shell for the Inventory area, then closes.
    Q_INVOKABLE void openInventory();

signals:
    void pageChanged();
    void openChanged();
    void openInventoryRequested();
    // Once, when the tour has closed.
    void closed();

private:
    void close();

    int m_page = 0;
    bool m_open = true;
};
