// The IDE's application object: one running instance per release, display and user folder, to
// which a later start hands its file (InstanceChannel), and the event filter that keeps user input away from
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
    // A timer with this property set true runs while busy (one that only reads the windows).
    static constexpr const char *runsWhileBusy = "dravo-runs-while-busy";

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
    // The channel's key: the identity, the display this start shows its windows on and the root
    // user data directory (HOME's, DRAVOWORKS_ROOT_USER_DIR or -rootuserdir).
    static QString channelKey();

    // Without a display the start ends here: "dravoombrel: no display could be opened (...)" on
    // standard error and status 1.
    OmbrelApplication(int &argc, char **argv);
    ~OmbrelApplication() override;

    // One IDE per display and user folder. Hands the file (empty: none, the running IDE only
    // comes to the front) to the IDE already running for this start's key and returns 0, or
    // returns 1 when that IDE does not take it within timeout ms; either way a line on standard
    // error says what happened. Returns -1 when this start has become the running instance
    // (later starts' texts arrive as messageReceived) or has to run on its own because no
    // socket can be made (also said on standard error).
    int handOver(const QString &file, int timeout = 5000);
    // Made by the first handOver, once the command line has set the user folder.
    InstanceChannel *channel() const { return m_channel; }

    // Delivers the event through the input filter. A command that fails with an HException while
    // an event of the window's thread is delivered ends there: commandFailed shows it (or, unset,
    // it goes on to the caller as before), so no failure unwinds through Qt's event loop, whose
    // frames (and the events they were delivering) it would skip, and none lands in the catch of
    // an unrelated operation that happened to be processing events. A cancel ends the event
    // silently.
    bool notify(QObject *receiver, QEvent *event) override;

    InputFilter input;
    std::function<void(const QString &message)> commandFailed;

signals:
    void messageReceived(const QString &text);

private:
    InstanceChannel *m_channel = nullptr;
};
