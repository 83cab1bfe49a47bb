// Text files as the editor reads and writes them: the encoding check, decoding with line-ending
// detection, encoding with the document's line ending, and the safe write of a whole file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace CodeEditFile {

// The document's line ending. Stored with documents by number: append only.
enum LineEnding : int { CRLF = 0, LF = 1, CR = 2, NoneSeen = 3 };

// Whether the bytes pass the editor's UTF-8 scan: bytes below 0x7F stand alone; a lead byte of
// 0xC0-0xDF, 0xE0-0xEF, 0xF0-0xF7, 0xF8-0xFB or 0xFC-0xFD takes 1 to 5 continuation bytes of
// 0x80-0xBF; anything else (0x7F-0xBF as a first byte, 0xFE, 0xFF, a sequence cut off by the
// end) fails. Empty data passes.
bool scanUtf8(const QByteArray &bytes);

struct Decoded {
    QStringList lines;
    QString codecName;      // the name the text was decoded with (what the next save uses)
    int lineEnding = LF;
    bool inconsistent = false;
    bool ok = false;        // false: no codec for the name
};

// Decodes a whole file. codecName "Default" asks for detection: UTF-8 when the scan passes,
// else defaultCodec when that is not "Default", else the locale's encoding. A null name means
// the locale's encoding. Whatever the locale's encoding cannot take back byte for byte is read
// as ISO-8859-1 instead (and named so), so that a save never changes bytes it did not need to.
// Lines split at CR LF, lone CR and LF; inconsistent breaks give LF, as does a text without one.
Decoded decode(const QByteArray &bytes, const QString &codecName, const QString &defaultCodec);

// The whole file's text, line breaks kept, under the codec the editor would choose for a file
// it opens with "Default" (UTF-8 when the bytes are UTF-8, else the locale's encoding, else
// ISO-8859-1); the codec's name is stored in codecName when given. Encoding the text back with
// encode({text}, codecName, ...) gives the same bytes.
QString decodeText(const QByteArray &bytes, QString *codecName = nullptr);

// The lines encoded with the named codec (null, "Default" or unknown: the locale's), joined
// by the line ending's break; no break after the last line.
QByteArray encode(const QStringList &lines, const QString &codecName, int lineEnding);

// Whether the codec can represent the text (the locale's codec for null, "Default" or an
// unknown name).
bool canEncode(const QString &text, const QString &codecName);

// Whether a codec of that name exists ("Default" and null count as the locale's: true).
bool codecExists(const QString &codecName);

// Writes the bytes as the whole file through QTx::SafeSaveFile: every write, the sync and the
// close are checked, and a failure at any step (a full disk, an I/O error, a read-only file
// system) or a crash leaves the old file byte for byte as it was. A symbolic link is followed
// and its target replaced; a file with a second link, another user's file and a file in a
// directory that takes no temporary get the complete new bytes copied into them (the old ones
// put back when that fails); devices and pipes are written into. Returns false with a message
// naming the file and the reason.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

// The numbered backups of a file about to be saved: "<file>.~1~" is the newest of depth copies
// (nothing at depth 0, or when the file is not there). The copy of the file is made whole
// first, beside the backups, through the safe save (with the file's times and permission
// bits); only then do the older backups move up one number (the oldest dropped) and the copy
// become "<file>.~1~". A failure at any step leaves the file and its backups as they were (the
// moves made undone) and returns false with a message naming the backup and the reason.
bool keepBackups(const QString &path, int depth, QString *error);

} // namespace CodeEditFile
