/*
 * Looks up the initial text of a new file by its reference in an XML file that is parsed once and
 * then kept for the process. Later changes to that file on disk are not seen until
 * setTemplatesFile() drops the parsed document.
 */
#include "ide/dialogs/core/ProjectSetupOracle.h"

#include "foundation/QTxHost.h"
#include "foundation/XMLDocument.h"

#include <cstring>
#include <memory>

namespace {

// A sibling chain walked depth first; files nest templates a few levels deep at most, but a
// hostile file must not exhaust the stack.
constexpr int maxDepth = 256;

std::unique_ptr<QXMLDocument> &document()
{
    static std::unique_ptr<QXMLDocument> doc;
    return doc;
}

QString &overrideFile()
{
    static QString path;
    return path;
}

void search(const XMLNode *node, const QByteArray &reference, QString &result, int depth)
{
    if (depth > maxDepth)
        return;
    // Siblings are looped over and only children recurse, so the depth limit bounds nesting, not
    // the number of templates. The walk does not stop at a match: a later one overwrites result.
    for (; node; node = node->nextSibling()) {
        if (node->isElement()) {
            const XMLElement *e = node->toElement();
            const char *tag = e->tagName();
            if (tag && std::strcmp(tag, "template") == 0 && e->hasAttribute("reference")
                && reference == e->attribute("reference")) {
                const XMLNode *first = e->firstChild();
                if (first && first->isCDATASection()) {
                    const char *text = static_cast<const XMLCDATASection *>(first)->CDATASection();
                    // An empty CDATA section yields an empty but non-null text, which a caller can
                    // tell from the null text of a failed lookup.
                    result = QString::fromUtf8(text ? text : "");
                }
            }
        }
        search(node->firstChild(), reference, result, depth + 1);
    }
}

} // namespace

QString ProjectSetupOracle::templatesFile()
{
    if (!overrideFile().isEmpty())
        return overrideFile();
    return QTx::rootDirectory() + QStringLiteral("/bin/templates.xml");
}

void ProjectSetupOracle::setTemplatesFile(const QString &path)
{
    overrideFile() = path;
    document().reset();
}

void ProjectSetupOracle::findTemplate(const XMLNode *node, const QByteArray &reference, QString &result)
{
    search(node, reference, result, 0);
}

QString ProjectSetupOracle::fileTemplateText(const QString &reference)
{
    QString result;
    auto &doc = document();
    if (!doc || !doc->root()) {
        doc = std::make_unique<QXMLDocument>();
        // Dropping the document after a failed load is what makes the next call try again.
        if (!doc->load(templatesFile()))
            doc.reset();
    }
    if (doc && doc->root())
        findTemplate(doc->root(), reference.toUtf8(), result);
    return result;
}
