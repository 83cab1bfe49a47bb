// The installer's control flow: an error that ends the running operation with its reason, the
// user's Cancel in a prompt, and the request to end the installer.
#pragma once

#include <QString>

class InstallException
{
public:
    explicit InstallException(const QString &reason) : m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

class InstallUserCancelException
{
};

class InstallShutdownException
{
};
