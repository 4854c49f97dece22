#include "barcode_scanner.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A modifier key on its own: scanners press Shift around capital letters.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr || key == Qt::Key_Meta || key == Qt::Key_CapsLock ||
           key == Qt::Key_NumLock;
}

// A key that types a character: no command modifier, and only printable text.
bool typesText(const QKeyEvent* event) {
    const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((event->modifiers() & command) || event->text().isEmpty() || event->isAutoRepeat()) {
        return false;
    }
    for (const QChar c : event->text()) {
        if (!c.isPrint()) {
            return false;
        }
    }
    return true;
}

} // namespace

BarcodeScanner::BarcodeScanner(QObject* parent) : QObject(parent) {
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(int(KeyBurst::maxGapMs) + 30);
    connect(&m_releaseTimer, &QTimer::timeout, this, [this] { apply(m_burst.timeout()); });
}

BarcodeScanner::~BarcodeScanner() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void BarcodeScanner::setArea(QQuickItem* area) {
    if (m_area == area) {
        return;
    }
    if (m_area) {
        disconnect(m_area, nullptr, this, nullptr);
    }
    m_area = area;
    if (area) {
        connect(area, &QQuickItem::windowChanged, this, &BarcodeScanner::watchWindow);
        connect(area, &QQuickItem::visibleChanged, this, [this] {
            if (!listening()) {
                apply(m_burst.interrupt());
            }
        });
    }
    watchWindow(area ? area->window() : nullptr);
    emit areaChanged();
}

void BarcodeScanner::setEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    if (!enabled) {
        apply(m_burst.interrupt());
    }
    emit enabledChanged();
}

void BarcodeScanner::watchWindow(QQuickWindow* window) {
    if (m_window == window) {
        return;
    }
    apply(m_burst.interrupt());
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (window) {
        window->installEventFilter(this);
    }
}

bool BarcodeScanner::listening() const {
    if (!m_enabled || !m_area || !m_window || !m_area->isVisible()) {
        return false;
    }
    // Keys for a text field outside the area (a dialog's field) belong to that field.
    QQuickItem* focus = m_window->activeFocusItem();
    const bool foreignTextField = focus && (focus->flags() & QQuickItem::ItemAcceptsInputMethod) &&
                                  focus != m_area && !m_area->isAncestorOf(focus);
    return !foreignTextField;
}

bool BarcodeScanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || m_releasing) {
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        return holdRelease(static_cast<QKeyEvent*>(event));
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A new press of the key: a release still owed by a scan is no longer expected.
    m_scannedKeys.remove(key->key());
    if (!listening()) {
        apply(m_burst.interrupt());
        return false;
    }
    if (isModifierKey(key->key())) {
        return false;
    }
    // The window system's time stamp, not the time the event is handled: a busy moment that
    // delays a person's keys must not make them look like a burst.
    const auto at = qint64(key->timestamp());
    KeyBurst::Step step;
    if (typesText(key)) {
        step = m_burst.character(key->text(), at);
    } else if (isEnter(key->key()) && !(key->modifiers() & ~Qt::KeypadModifier)) {
        step = m_burst.enter(at);
    } else {
        step = m_burst.interrupt();
    }
    apply(step);
    if (step.holdKey) {
        m_held.emplace_back(static_cast<QKeyEvent*>(key->clone()));
        m_releaseTimer.start();
        return true;
    }
    if (step.code) {
        m_releaseTimer.stop();
        m_scannedKeys.insert(key->key());
        emit scanned(*step.code);
        return true;
    }
    return false;
}

bool BarcodeScanner::holdRelease(QKeyEvent* key) {
    // Behind held presses a release waits its turn: a button pressed after it was released would
    // stay pressed. The releases of a scan's keys go nowhere, like their presses. Modifiers are
    // never held, so their releases are not either.
    if (isModifierKey(key->key())) {
        return false;
    }
    if (!m_held.empty()) {
        m_held.emplace_back(static_cast<QKeyEvent*>(key->clone()));
        return true;
    }
    return m_scannedKeys.remove(key->key());
}

void BarcodeScanner::apply(const KeyBurst::Step& step) {
    if (step.releaseHeld) {
        releaseHeld();
    } else if (step.code) {
        dropHeld();
    }
}

void BarcodeScanner::dropHeld() {
    for (const auto& key : m_held) {
        if (key->type() == QEvent::KeyPress) {
            m_scannedKeys.insert(key->key());
        } else {
            m_scannedKeys.remove(key->key());
        }
    }
    m_held.clear();
}

void BarcodeScanner::releaseHeld() {
    m_releaseTimer.stop();
    std::vector<std::unique_ptr<QKeyEvent>> held = std::move(m_held);
    m_held.clear();
    if (!m_window) {
        return;
    }
    QPointer<QQuickWindow> window = m_window;
    m_releasing = true;
    for (const auto& key : held) {
        if (!window) {
            break;
        }
        QCoreApplication::sendEvent(window, key.get());
    }
    m_releasing = false;
}
