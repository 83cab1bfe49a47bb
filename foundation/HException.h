// The system's general error exception and the user-cancel exception.
#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure with an English message text; thrown by value, caught by const reference.
class HException : public std::exception
{
public:
    HException() = default;
    explicit HException(const QString &message);
    explicit HException(const char *message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Reports that the user cancelled an operation; callers drop it silently.
class OmbrelCancelException
{
public:
    OmbrelCancelException() = default;
};
