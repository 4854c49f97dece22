#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The app's one snack-bar message. One message shows at a time: a new one replaces the one on
// screen and gets its own full four seconds. Screens' state classes call show(); SnackBarHost
// draws it.
class SnackBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    static constexpr int durationMs = 4000;

    static SnackBar* instance();
    static SnackBar* create(QQmlEngine*, QJSEngine*);

    QString text() const { return text_; }
    bool shown() const { return shown_; }

    Q_INVOKABLE void show(const QString& text);
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    explicit SnackBar(QObject* parent = nullptr);

    QString text_;
    bool shown_ = false;
    QTimer timer_;
};
