// The result record of an evaluation and the two kinds of error the engine raises.
#pragma once

#include "script/ESValue.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Result of ESContext::eval: type Normal with the value the code left, or Throw with the thrown
// value (numbering of ES completion types: stored, append only).
struct ESCompletion
{
    enum Type : std::int32_t { Normal = 0, Throw = 4 };
    std::int32_t type = Normal;
    ESValue value;
    QString target; // always empty
};

// A script exception: carries the thrown value (as a rule an error object). Caught by eval.
class ESException
{
public:
    explicit ESException(const ESValue &v) : value(v) {}
    ESValue value;
};

// An internal limit or fault of the engine. Not caught by eval: it reaches the host, which
// reports it as "Script Fatal Error".
class ESFatalError : public std::exception
{
public:
    explicit ESFatalError(const QString &text) : message(text), m_utf8(text.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString message;

private:
    QByteArray m_utf8;
};
