// The channel between the running IDE and a later start of the same identity on the same display
// with the same user folder: a local socket in a directory that only the user can enter. A frame
// is a 32-bit big-endian length and the text as UTF-8; the running instance answers with one
// receipt byte, and the sender, while it still waits, with one confirmation byte: only a
// confirmed text is acted on.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // Texts longer than this (in bytes of UTF-8) are refused by both sides.
    static constexpr int maxMessageBytes = 64 * 1024;

    // What is found at the socket's place.
    enum class Peer {
        None,  // no socket (or no socket directory)
        Ended, // a socket nobody listens on: the instance that made it has ended
        Live,  // an instance listens there, perhaps too busy to answer at once
    };

    // The socket for the key in socketDirectory() (a hash of the key names it).
    explicit InstanceChannel(const QString &key, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The key of a program's channel: its identity, the display its windows go to and the
    // folder it keeps the user's settings in (absolute, symbolic links resolved when it exists).
    static QString key(const QString &identity, const QString &display, const QString &userFolder);
    // The display this process shows its windows on: the Qt platform's name ("xcb" unless
    // QT_QPA_PLATFORM says otherwise before the application object exists) and, for X11 and
    // Wayland, the display named by DISPLAY or WAYLAND_DISPLAY, written one way (":1.0",
    // "unix:1" and ":1" are the same X display). Empty for X11 without DISPLAY.
    static QString currentDisplay();
    // currentDisplay() for the given platform and values of DISPLAY and WAYLAND_DISPLAY.
    static QString displayName(const QString &platform, const QString &x11Display, const QString &waylandDisplay);

    // $XDG_RUNTIME_DIR/dravoombrel when the runtime directory is the user's, else
    // /tmp/dravoombrel-<uid>; made with permissions 0700 and refused (empty) unless it is a
    // directory of this user that nobody else can enter.
    static QString socketDirectory();
    // Empty when there is no such directory: then every start is an instance of its own.
    QString socketPath() const { return m_path; }

    // Looks at the socket without waiting: a live instance is found even when it is too busy to
    // accept the connection.
    Peer probe() const;
    // Another instance listens on the socket.
    bool isRunning() const { return probe() == Peer::Live; }
    // Hands the text over and waits at most timeout ms for the receipt, then confirms it; false
    // when nobody took it in time, and the receiver then drops it.
    bool sendMessage(const QString &text, int timeout) const;
    // Becomes the running instance. A socket nobody listens on (left by an instance that has
    // ended) is replaced; one that a live instance listens on never is. False when the socket
    // cannot be made or another instance has it.
    bool listen();
    bool isListening() const { return m_server != nullptr; }

    // For programs that cannot run without a display: installs a message handler that, while
    // the application object is made, turns the platform's fatal "could not connect to display"
    // into one line on standard error ("<program>: no display could be opened ...") and exit
    // status 1 instead of an abort. Returns argc for use in the application's constructor call;
    // endDisplayGuard() puts the previous handler back.
    static int &guardDisplay(const char *program, int &argc);
    static void endDisplayGuard();

signals:
    // A text whose sender confirmed it.
    void messageReceived(const QString &text);
    // A text whose sender gave up (it said the text was not handed over) before confirming.
    void messageDropped(const QString &text);

private:
    void acceptConnection();

    QString m_path;
    QLocalServer *m_server = nullptr;
};
