// Reading XML files into Qt DOM documents within limits: the file's size and the nesting
// depth are checked before a tree is built, so a huge or deeply nested file is refused at
// once instead of filling the memory or keeping the processor busy for minutes.
#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

namespace XmlDom {

// The defaults of the readers below: far above any file the system writes.
constexpr qint64 defaultMaxBytes = qint64(64) << 20;
constexpr int defaultMaxDepth = 256;

// Parses bytes (a document in any encoding its declaration names) into document, without
// namespace processing. Elements nested deeper than maxDepth are refused before the tree is
// built. False with error set on failure: "<name>:<line>:<column>: <what>" (name as given,
// the file's path for a file), naming text after the root element and elements left open as
// the XML reader does.
bool parse(const QByteArray &bytes, const QString &name, QDomDocument &document, QString *error,
           int maxDepth = defaultMaxDepth);

// Reads the file and parses it as parse does. A file larger than maxBytes is refused unread
// ("<path>: the file is larger than the limit of N bytes"); one that cannot be opened gives
// "<path>: <reason>".
bool readFile(const QString &path, QDomDocument &document, QString *error, qint64 maxBytes = defaultMaxBytes,
              int maxDepth = defaultMaxDepth);

// The file's bytes, read only when it is not larger than maxBytes; false with error set as
// readFile's otherwise.
bool readBytes(const QString &path, QByteArray &bytes, QString *error, qint64 maxBytes = defaultMaxBytes);

} // namespace XmlDom
