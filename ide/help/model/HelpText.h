// Text rules of the help: the conditional-section preprocessor of help pages, the word splitter
// of queries and pages, and the title clean-ups of the index builder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace HelpText {

// Blanks every section of the page written for another product or platform (from its
// "#htmlif..." directive through its "#endhtmlif"), character for character, line breaks
// included, so that the text keeps its length. Kept sections stay as they are, markers
// included. `product` and `platform` default to this IDE's.
void preprocess(QString &text, const QString &product = QString(), const QString &platform = QString());
// The same over a page read as Latin-1 bytes; the bytes are copied only where a section goes.
void preprocess(QByteArray &text, const QString &product = QString(), const QString &platform = QString());

// ASCII letters and digits and ! # $ % & - / @ \ _ .
bool isWordChar(char c);
// The maximal runs of word characters, in text order, duplicates included.
QStringList getWordList(const QByteArray &text);

// Removes every tag ("<...>") and decodes the entity references.
QString stripMarkUp(const QString &text);
// Drops leading '.', digits and white space (a section number in front of a title).
QString normalizeTitle(const QString &text);

// The words of a page outside its tags, lower-cased, once per occurrence, with the seven entity
// references &amp; &apos; &gt; &lt; &nbsp; &quot; &middot; read as their characters.
void forEachPageWord(const QByteArray &text, const std::function<void(const QString &)> &word);
// The same words as Latin-1 bytes; each view is valid only during the call.
void forEachPageWordBytes(const QByteArray &text, const std::function<void(QByteArrayView)> &word);

} // namespace HelpText
