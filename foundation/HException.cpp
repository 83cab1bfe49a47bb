/*
 * Keeps each message also as UTF-8, so what() needs no conversion.
 */
#include "foundation/HException.h"

HException::HException(const QString &message)
    : m_message(message)
    , m_utf8(message.toStdString())
{
}

// Expects UTF-8; null gives an empty message.
HException::HException(const char *message)
    : HException(QString::fromUtf8(message))
{
}
