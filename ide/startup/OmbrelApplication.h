// The IDE's application object: one running instance per user and release, to which a later
// start hands its file (InstanceChannel), and the event filter that keeps user input away from
// the windows while a long operation pumps events (only Escape and the cancel button get
// through), maps F1 to help and runs the deferred actions and focus changes.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

class InstanceChannel;

// The filter's rules, apart from the application object.
struct InputFilter
{
    enum Verdict { Deliver, Drop, Consumed };

    // Set by long operations while they process events from inside their own loop.
    bool busy = false;
    // What Escape during a long operation and F1 (no modifier) otherwise call, and the one
    // widget that a mouse click may reach while busy.
    std::function<void()> cancelOperation;
    std::function<void()> helpRequested;
    QPointer<QObject> cancelButton;

    // Drop: the event is not delivered (key presses are marked accepted). Consumed: a deferred
    // action or focus change was carried out, or another user event swallowed.
    Verdict filter(QObject *receiver, QEvent *event, bool closingDown) const;
};

class OmbrelApplication : public QApplication
{
    Q_OBJECT

public:
    // "<owner> <branding> <release>": only starts with the same identity see each other.
    static QString identity();

    OmbrelApplication(int &argc, char **argv);
    ~OmbrelApplication() override;

    bool isRunning() const;
    bool sendMessage(const QString &text, int timeout) const;
    // Becomes the running instance: later starts' texts arrive as messageReceived.
    bool initialize(bool activate);
    InstanceChannel *channel() const { return m_channel; }

    bool notify(QObject *receiver, QEvent *event) override;

    InputFilter input;

signals:
    void messageReceived(const QString &text);

private:
    InstanceChannel *m_channel;
};
