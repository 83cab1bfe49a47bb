// The IDE's application object: one running instance per user and release, to which a later
// start hands its file over a local socket, and the event filter that keeps user input away
// from the windows while a long operation pumps events (only Escape and the cancel button get
// through), maps F1 to help and runs the deferred actions and focus changes.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;

class OmbrelApplication : public QApplication
{
    Q_OBJECT

public:
    // The identity "<owner> <branding> <release>": only starts with the same identity see each
    // other.
    static QString identity();

    OmbrelApplication(int &argc, char **argv);
    ~OmbrelApplication() override;

    // The private directory that holds the instance socket: $XDG_RUNTIME_DIR/dravoombrel (or
    // /tmp/dravoombrel-<uid> without a runtime directory), made with permissions 0700 and
    // refused when it is not a directory of this user that only this user can enter. Empty
    // when no such directory can be had (then every start is its own instance).
    static QString socketDirectory();
    // The socket of this identity in that directory; empty without one.
    static QString socketPath();

    // Another instance of the same identity answers on the socket.
    bool isRunning();
    // Hands the text to the running instance and waits at most timeout ms for its receipt;
    // false when none took it.
    bool sendMessage(const QString &text, int timeout);
    // Becomes the running instance: later starts' texts arrive as messageReceived. A socket left
    // behind by an instance that ended is replaced. False when the socket cannot be made (the
    // IDE then runs on without receiving).
    bool initialize(bool activate);

    bool notify(QObject *receiver, QEvent *event) override;

    // Set by long operations while they process events from inside their own loop.
    bool busy = false;
    // What Escape during a long operation and F1 (no modifier) otherwise call, and the one
    // button that a mouse click may reach while busy.
    std::function<void()> cancelOperation;
    std::function<void()> helpRequested;
    QPointer<QObject> cancelButton;

    // Texts longer than this (in bytes, UTF-8) are refused by both sides.
    static constexpr int maxMessageBytes = 64 * 1024;

signals:
    void messageReceived(const QString &text);

private:
    void acceptConnection();

    QLocalServer *m_server = nullptr;
};
