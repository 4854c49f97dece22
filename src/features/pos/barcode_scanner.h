#pragma once

#include "key_burst.h"

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QTimer>
#include <memory>
#include <qqmlintegration.h>
#include <vector>

// The counter's barcode scanner: a scanner that types like a keyboard, heard on the window while
// the counter's area is shown. It watches the window's keys before any item gets them and reports
// each scanned code; keys that turn out to be typed by hand reach their item unchanged, in the
// order they were typed (releases included), only a moment later. It stays out of the way while a
// text field outside the area has the focus (a dialog's field): what is typed or scanned there goes
// to that field.
class BarcodeScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The counter's area; the scanner listens while it is visible and `enabled`.
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit BarcodeScanner(QObject* parent = nullptr);
    ~BarcodeScanner() override;

    QQuickItem* area() const { return m_area; }
    void setArea(QQuickItem* area);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void areaChanged();
    void enabledChanged();
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    bool listening() const;
    // Holds a key release behind held presses, or swallows a scanned key's release; true when
    // the release goes no further now.
    bool holdRelease(QKeyEvent* key);
    // Hands the held keys on to the window, oldest first, as if they had just been typed.
    void releaseHeld();
    // A scan took the held keys: they go nowhere, and neither do their releases still to come.
    void dropHeld();
    void apply(const KeyBurst::Step& step);

    QPointer<QQuickItem> m_area;
    QPointer<QQuickWindow> m_window;
    bool m_enabled = true;
    KeyBurst m_burst;
    // Presses and releases held back, in the order they came.
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    // Keys of the last scan whose releases are still to come.
    QSet<int> m_scannedKeys;
    bool m_releasing = false;
    // Releases the held keys once no key followed within the burst's gap (a little later, so a
    // scanner's next key, already waiting in the queue, is not overtaken).
    QTimer m_releaseTimer;
};
