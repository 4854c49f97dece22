#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

// The app's one snack-bar message. One message shows at a time: a new one replaces the one on
// screen and gets its own full four seconds. Screens' state classes call show(); SnackBarHost
// draws it. A message may offer one action (a button beside the text, "Print again"); it then
// stays ten seconds, and the next message drops the action with the text.
class SnackBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)

public:
    static constexpr int durationMs = 4000;
    static constexpr int withActionDurationMs = 10000;

    static SnackBar* instance();
    static SnackBar* create(QQmlEngine*, QJSEngine*);

    QString text() const { return text_; }
    bool shown() const { return shown_; }
    QString actionText() const { return actionText_; }

    Q_INVOKABLE void show(const QString& text);
    void show(const QString& text, const QString& actionText, std::function<void()> action);
    // The action's button: hides the message, then runs the action (once).
    Q_INVOKABLE void triggerAction();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    explicit SnackBar(QObject* parent = nullptr);

    QString text_;
    bool shown_ = false;
    QString actionText_;
    std::function<void()> action_;
    QTimer timer_;
};
