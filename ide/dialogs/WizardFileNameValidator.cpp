/*
 * Judges a file name while it is typed: a character outside the permitted set is refused at once,
 * an incomplete name may stay in the field.
 */
#include "ide/dialogs/WizardFileNameValidator.h"

bool WizardFileNameValidator::validChar(QChar c)
{
    return c.isLetter() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('.')
        || c == QLatin1Char('-');
}

QValidator::State WizardFileNameValidator::validate(QString &text, int &) const
{
    for (const QChar c : std::as_const(text))
        if (!validChar(c))
            return Invalid;
    // "." and ".." name directories, not files.
    const QString t = text.trimmed();
    // Intermediate, not Invalid, so that typing can go on from "." to ".a".
    if (t.isEmpty() || t == u"." || t == u"..")
        return Intermediate;
    return Acceptable;
}
