// The channel between the running IDE and a later start of the same identity: a local socket in
// a directory that only the user can enter. A frame is a 32-bit big-endian length and the text as
// UTF-8; the running instance answers with one receipt byte.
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

    // The socket for the identity in socketDirectory() (a hash of the identity names it).
    explicit InstanceChannel(const QString &identity, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // $XDG_RUNTIME_DIR/dravoombrel when the runtime directory is the user's, else
    // /tmp/dravoombrel-<uid>; made with permissions 0700 and refused (empty) unless it is a
    // directory of this user that nobody else can enter.
    static QString socketDirectory();
    // Empty when there is no such directory: then every start is an instance of its own.
    QString socketPath() const { return m_path; }

    // Another instance answers on the socket.
    bool isRunning() const;
    // Hands the text over and waits at most timeout ms for the receipt; false when nobody took it.
    bool sendMessage(const QString &text, int timeout) const;
    // Becomes the running instance; a socket left by an instance that has ended is replaced.
    // False when the socket cannot be made.
    bool listen();
    bool isListening() const { return m_server != nullptr; }

signals:
    void messageReceived(const QString &text);

private:
    void acceptConnection();

    QString m_path;
    QLocalServer *m_server = nullptr;
};
