// The find options record and the search-expression services of the editor, find windows,
// text log and HTML view.
#pragma once

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QtGlobal>

// Options of one search, filled by the find dialogs and the environment settings.
struct FindParameters
{
    // Bits of `flags`. Stored in settings: append only.
    enum Flag : quint32 {
        RegularExpression = 0x01,
        WholeWord = 0x02,
        MatchCase = 0x04,
        Backward = 0x08,
        Report = 0x10,
        Wrap = 0x20,
        KeepStart = 0x40,
        Dependencies = 0x80,
    };

    quint32 flags = 0;
    int choice = 0;       // a choice of the find window (the scope of find in files)
    QString findText;
    QString replaceText;
    QString lookIn;       // folders or files searched by find in files
    QString fileTypes;    // file-name patterns of find in files

    bool has(Flag flag) const { return (flags & flag) != 0; }

    // The chosen options as "match case, whole word, regexp, dependencies" (only those set, in
    // that order); the empty text when none is set.
    QString compactDescription() const;
};

// Search expressions of the host services. None of them fails: no match gives -1.
namespace QTx {

// The text with a backslash before every character special in a regular expression:
// \ { } [ ] ( ) : ? ^ $ . + * , |
QString literalRegularExpressionString(const QString &text);

// A non-greedy expression for the text: the text itself when regularExpression is set, else
// the text escaped to match literally; case-sensitive exactly when matchCase is set.
// Whole words are not part of the expression: search() applies them.
QRegularExpression constructSearchRegularExpression(const QString &text, bool regularExpression,
                                                    bool matchCase);
QRegularExpression constructSearchRegularExpression(const QString &text,
                                                    const FindParameters &parameters);
QRegularExpression constructSearchRegularExpression(const FindParameters &parameters);

// Searches text from position start, forward or backward (the last match that starts at or
// before start), skipping empty matches and, with wholeWord, matches that touch a word
// character (ASCII letter, digit or '_') on either side. Returns the position and stores
// the matched text (and the match itself when asked), or returns -1 when there is no match
// or start is -1.
int search(const QRegularExpression &expression, const QString &text, int start, bool forward,
           bool wholeWord, QString &matched, QRegularExpressionMatch *match = nullptr);
// Forward unless the Backward bit is set; whole words when the WholeWord bit is set.
int search(const QRegularExpression &expression, const QString &text, int start,
           const FindParameters &parameters, QString &matched, QRegularExpressionMatch *match = nullptr);

// Replaces \0 (the whole match) to \9 (the captures) in the replacement template by the
// texts of the match, in one left-to-right pass: captured text that itself holds "\2" is
// not expanded again. A capture that did not take part gives the empty text.
void expandSearchResults(const QRegularExpressionMatch &match, QString &replacement);

} // namespace QTx
