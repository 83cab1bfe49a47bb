/*
 * Loads the XML document, makes a PropertyClass from each leading child element of the root and
 * passes it to the compiler list, the linker list and the enter callback. A unique_ptr owns the
 * option until enter takes it, so skipping an option also destroys it. A failed load or a missing
 * root ends the read, and details go only to the optional problem list.
 */
#include "buildsystem/ToolOptionsFile.h"

#include "buildsystem/BuildSystem.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/XMLDocument.h"

#include <QFileInfo>

#include <memory>

namespace {

QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element->attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

bool isTypeName(const QString &text)
{
    for (int t = PropertyClass::Boolean; t <= PropertyClass::Custom; ++t)
        if (text == PropertyClass::typeName(t))
            return true;
    return false;
}

// True when an element follows node among its siblings.
bool elementFollows(const XMLNode *node)
{
    for (const XMLNode *n = node->nextSibling(); n; n = n->nextSibling())
        if (n->isElement())
            return true;
    return false;
}

} // namespace

void ToolOptionsFile::read(const QString &path, PropertyClassList &compiler, PropertyClassList &linker,
                           const std::function<void(PropertyClass *)> &enter, QStringList *problems)
{
    auto problem = [&](int line, const QString &detail) {
        if (problems)
            problems->append(QStringLiteral("%1:%2: %3").arg(path).arg(line + 1).arg(detail));
    };

    ConsultedFiles::note(path);
    QXMLDocument document(false);
    if (!document.load(path)) {
        if (QFileInfo::exists(path))
            problem(document.errorLine(), QString::fromUtf8(document.errorText()));
        return;
    }
    const XMLElement *root = document.rootElement();
    if (!root) {
        problem(0, QStringLiteral("no root element"));
        return;
    }

    const XMLNode *node = root->firstChild();
    for (; node && node->isElement(); node = node->nextSibling()) {
        const XMLElement *element = node->toElement();
        auto option = std::make_unique<PropertyClass>(element);
        const QString name = option->saveName();
        if (element->hasAttribute("type") && !isTypeName(attributeText(element, "type")))
            problem(node->line(), QStringLiteral("option \"%1\" has the unknown type \"%2\" and is Boolean")
                                      .arg(name, attributeText(element, "type")));
        if (!element->hasAttribute("tool")) {
            problem(node->line(), QStringLiteral("option \"%1\" has no tool and is ignored").arg(name));
            continue;
        }
        // Asked before enter gets the option, so nothing enter does with it can change the answer.
        if (BuildSystem::findPropertyClass(name))
            problem(node->line(),
                    QStringLiteral("option \"%1\" has the name of a class registered before it").arg(name));
        const QString tool = attributeText(element, "tool");
        // The lists get a plain pointer while the unique_ptr still owns the option. An early exit
        // between here and the release would leave a dangling pointer in a list.
        if (tool == u"compiler")
            compiler.append(option.get());
        else if (tool == u"linker")
            linker.append(option.get());
        enter(option.release());
    }
    // node is non-null here only when the loop stopped at a non-element; such a node at the very
    // end hides nothing and is not reported.
    if (node && elementFollows(node))
        problem(node->line(), QStringLiteral("the options end at this node; the elements after it are not read"));
}
