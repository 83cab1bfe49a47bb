#include "foundation/tests/XMLSupport.h"

std::string dumpXML(const XMLNode *node)
{
    if (!node)
        return "(none)";
    std::string out;
    switch (node->kind()) {
    case XMLNode::ElementNode: {
        const auto *e = static_cast<const XMLElement *>(node);
        out += e->tagName() ? e->tagName() : "(null)";
        if (!e->getAttributeList().isEmpty()) {
            out += '{';
            bool first = true;
            for (const XMLAttribute &a : e->getAttributeList()) {
                if (!first)
                    out += ',';
                first = false;
                out += a.name;
                out += '=';
                out += a.value ? a.value : "(null)";
            }
            out += '}';
        }
        if (node->firstChild()) {
            out += '[';
            for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling()) {
                if (c != node->firstChild())
                    out += ' ';
                out += dumpXML(c);
            }
            out += ']';
        }
        break;
    }
    case XMLNode::DataNode:
        out += '"';
        out += static_cast<const XMLData *>(node)->data();
        out += '"';
        break;
    case XMLNode::CommentNode:
        out += '!';
        out += static_cast<const XMLComment *>(node)->comment();
        break;
    case XMLNode::CDATASectionNode:
        out += "C\"";
        out += static_cast<const XMLCDATASection *>(node)->CDATASection();
        out += '"';
        break;
    }
    return out;
}
