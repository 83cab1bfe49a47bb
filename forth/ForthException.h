// The one error type of the Forth system: a THROW-style code and a detail text.
#pragma once

#include <QString>

// Every failure of the Forth system. Codes are negative for the errors the system raises
// (the table of errorMessage); THROW passes on any number a program gives it.
struct ForthException {
    int code = 0;
    QString message; // detail: usually empty, a word name or a short explanation

    explicit ForthException(int c, const QString &m = QString()) : code(c), message(m) {}
};

// The one-line text of an exception: the code's text, then ": " and the message when there is
// one; -1 and -2 show their message alone ("abort thrown" when it is empty); a code without a
// text shows as "<code> THROW undefined". Never fails.
QString errorMessage(const ForthException &e);

// The code's own text, or a null string when the table has none.
QString forthErrorText(int code);
