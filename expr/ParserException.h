// The one exception of the expression code: lexer, parsers, tree and value operators.
#pragma once

#include <QString>

// Thrown by value with a short lower-case English message ("divide by zero"); caught by type.
class ParserException
{
public:
    ParserException() = default;
    explicit ParserException(const QString &cause) : m_cause(cause) {}

    QString &getCause() { return m_cause; }
    const QString &getCause() const { return m_cause; }

private:
    QString m_cause;
};
