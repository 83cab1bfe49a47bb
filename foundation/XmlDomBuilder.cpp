/*
 * Builds a QDom tree from the tokens of a QXmlStreamReader, for callers that need a whole document
 * in memory. One loop turns tokens into nodes, and a stack of open elements decides where each
 * node is attached. The tree grows in a local document that reaches the caller only when reading
 * ends without an error. The overload taking a string wraps it in a reader and runs the same loop.
 */
#include "foundation/XmlDomBuilder.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <vector>

// The three error pointers may be null and are written only on failure. On failure document is
// replaced by a null one, so no partial tree reaches the caller.
bool buildDomDocument(QXmlStreamReader &reader, QDomDocument &document, QString *errorText,
                      int *errorLine, int *errorColumn)
{
    // Has to precede the first readNext(). Names then stay as written, prefix included, and a
    // prefix without a declaration is no error.
    reader.setNamespaceProcessing(false);
    QDomDocument result;
    // Nodes before the document type are collected first: a QDomDocument gets its type only
    // at construction.
    std::vector<QDomNode> stack;
    // Captures result by reference, so nodes added after the DTD case has replaced it go into the
    // new document.
    auto append = [&](const QDomNode &node) {
        if (stack.empty())
            result.appendChild(node);
        else
            stack.back().appendChild(node);
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The version is empty when the text has no XML declaration, and then no instruction
            // is made. Otherwise data becomes, for instance, version="1.0" encoding="UTF-8".
            if (!reader.documentVersion().isEmpty()) {
                QString data = QStringLiteral("version=\"") + reader.documentVersion().toString()
                               + QLatin1Char('"');
                if (!reader.documentEncoding().isEmpty())
                    data += QStringLiteral(" encoding=\"") + reader.documentEncoding().toString()
                            + QLatin1Char('"');
                if (reader.isStandaloneDocument())
                    data += QStringLiteral(" standalone=\"yes\"");
                append(result.createProcessingInstruction(QStringLiteral("xml"), data));
            }
            break;
        case QXmlStreamReader::DTD: {
            QDomImplementation implementation;
            QDomDocument typed(implementation.createDocumentType(reader.dtdName().toString(),
                                                                 reader.dtdPublicId().toString(),
                                                                 reader.dtdSystemId().toString()));
            // importNode makes deep copies owned by typed, which leaves the sibling chain of
            // result intact while it is walked. The stack is empty here because a document type
            // precedes the root element.
            for (QDomNode n = result.firstChild(); !n.isNull(); n = n.nextSibling())
                typed.appendChild(typed.importNode(n, true));
            result = typed;
            break;
        }
        case QXmlStreamReader::StartElement: {
            QDomElement element = result.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &a : attributes)
                element.setAttribute(a.qualifiedName().toString(), a.value().toString());
            // Without namespace processing the declarations are still reported apart.
            const QXmlStreamNamespaceDeclarations namespaces = reader.namespaceDeclarations();
            for (const QXmlStreamNamespaceDeclaration &ns : namespaces) {
                const QString name = ns.prefix().isEmpty()
                                         ? QStringLiteral("xmlns")
                                         : QStringLiteral("xmlns:") + ns.prefix().toString();
                if (!element.hasAttribute(name))
                    element.setAttribute(name, ns.namespaceUri().toString());
            }
            append(element);
            // QDom nodes are shared handles: children appended through the stack's copy show up in
            // the tree.
            stack.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                append(result.createCDATASection(reader.text().toString()));
            else
                append(result.createTextNode(reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            append(result.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(result.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                      reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::EntityReference:
            append(result.createEntityReference(reader.name().toString()));
            break;
        // An error token lands here too; atEnd() then turns true and the check after the loop
        // reports it.
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (errorText)
            *errorText = reader.errorString();
        if (errorLine)
            *errorLine = int(reader.lineNumber());
        if (errorColumn)
            *errorColumn = int(reader.columnNumber());
        document = QDomDocument();
        return false;
    }
    document = result;
    return true;
}

bool buildDomDocument(const QString &text, QDomDocument &document, QString *errorText,
                      int *errorLine, int *errorColumn)
{
    QXmlStreamReader reader(text);
    return buildDomDocument(reader, document, errorText, errorLine, errorColumn);
}
