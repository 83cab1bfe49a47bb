// Builds a Qt DOM document from a QXmlStreamReader, keeping every text node as written:
// QDomDocument::setContent drops text that is only whitespace, which pages need kept.
#pragma once

#include <QString>

class QDomDocument;
class QXmlStreamReader;

// Replaces the document's content by what the reader delivers: the XML declaration and other
// processing instructions, the document type (name and identifiers; an internal subset is not
// kept), elements with their attributes as written (no namespace processing), text (also
// whitespace-only), CDATA sections, comments and unresolved entity references. On a parse
// error the result is false with the reader's message and 1-based line and column in the
// out-arguments (each may be null), and the document is left empty.
bool buildDomDocument(QXmlStreamReader &reader, QDomDocument &document, QString *errorText = nullptr,
                      int *errorLine = nullptr, int *errorColumn = nullptr);

// The same for a text.
bool buildDomDocument(const QString &text, QDomDocument &document, QString *errorText = nullptr,
                      int *errorLine = nullptr, int *errorColumn = nullptr);
