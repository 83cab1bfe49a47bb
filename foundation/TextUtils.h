// Presenting values as text: XML-safe text, thousands separators, byte counts, shortened
// paths, numbered menu entries, command words, string lists, text encodings, checked DOM loading.
// GUI-dependent helpers (pixel-width shortening, fonts, pixmap overlays) are in
// foundation/gui/TextUtilsGui.h; colours as text in properties/gui/ColorText.h.
#pragma once

#include <QString>
#include <QStringList>

class QDomDocument;

// Unit system of the size functions: 0 = 1000 and "k"/"M", 1 = 1024 and "K"/"M",
// 2 = 1024 and "ki"/"Mi". The mega divisor is the square of the divisor.
enum SizeUnitFormat { SizeUnitDecimal = 0, SizeUnitBinary = 1, SizeUnitIEC = 2 };

// Style of abbreviateFileName: 1 gives "name -- shortened directory"; 0 shortens the path.
enum AbbrevFormat { AbbrevPath = 0, AbbrevNameFirst = 1 };

// & > < " ' as entity references and the middle dot U+00B7 as "&#183;" (a reference every XML
// parser reads; the undeclared "&middot;" makes strict parsers reject the whole file).
QString xmlEscapeEntities(const QString &text);
// One left-to-right pass over &amp; &lt; &gt; &quot; &apos;, &nbsp; (a plain space), &middot;
// and numeric references; a decoded character is never decoded again, so "&amp;lt;" gives
// "&lt;". Other references stay as they are.
QString xmlUnescapeEntities(const QString &text);

// Thousands separators: 1234567 gives "1,234,567"; withSign adds "+" or "-" (nothing for 0).
// Without withSign a negative value is plain decimal ("-1234567").
QString qCommaize(long value, bool withSign = false);
QString qCommaizeUint(unsigned long value);

// "1.5 KB" style: one truncated decimal in kilo units, or mega units above the squared divisor;
// with bytesBelowUnit, counts below the divisor give "1 byte" / "N bytes".
QString kbSize(unsigned bytes, SizeUnitFormat format, const QString &unit, bool space,
               bool bytesBelowUnit);
// Megabytes ("3 MB", "1.5 MiB") at and above one mega unit, else kbSize with the unit "B".
QString bSize(unsigned bytes, SizeUnitFormat format, bool bytesBelowUnit);
// Whole kilo units plus one ("1 KB" for 1 to 1023 bytes), "0 KB" for 0.
QString coarseKBSize(unsigned bytes, SizeUnitFormat format, const QString &unit, bool space);

QString emdash();
QString ldquot();
QString rdquot();

// Shortens a path to about maxLength characters with "..." in place of leading directories.
QString abbreviateFileName(const QString &path, AbbrevFormat format, int maxLength);

// "&<index+1> text" for index 0 to 8 when the environment numbers menus; else the text.
QString numberedMenuText(int index, const QString &text);

// The words of a command text: blanks outside double quotes separate words, quotes are dropped,
// \" is a literal quote; empty words are dropped.
QStringList dequotify(const QString &text);

// Removes every entry equal to the entry after it (runs of equal neighbours become one).
void uniq(QStringList &list);

// The file as text in the locale's encoding split at line feeds (empty entries kept); an empty
// list when the file cannot be read.
QStringList fileToQStringList(const QString &fileName);

// "Default" followed by the names of the encodings offered for text files that have a codec here
// (just "Default" when the codec module cannot be opened).
QStringList knownCodecList();

// Whether the codec module has a codec of that name (one of knownCodecList() but "Default").
bool hasNamedCodec(const QString &name);
// The bytes decoded with the named codec; false when there is no such codec or when the bytes
// hold sequences the codec cannot read (the text then has replacement characters).
bool decodeWithNamedCodec(const QString &name, const QByteArray &bytes, QString *text);
// The text encoded with the named codec; false when there is no such codec or when a character
// has no form in it (the bytes then have substitutes).
bool encodeWithNamedCodec(const QString &name, const QString &text, QByteArray *bytes);

// The bytes in the locale's encoding; Latin-1 when that is UTF-8 (text that failed as UTF-8) or
// when the codec module cannot be opened.
QString localeEncodedText(const QByteArray &bytes);

// Fills the document from the file; throws HException when the file cannot be read, is larger
// than 64 MiB ("<file>: the file is larger than the limit of N bytes", nothing read), is not
// well-formed or nested deeper than 256 levels ("<file>:<line>:<column>: <what>") or is not of
// the document type typeName.
void loadQDomDocumentFromFile(QDomDocument &document, const QString &fileName,
                              const QString &typeName);
