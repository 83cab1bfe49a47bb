/*
 * Turns a node tree into one line of text by walking it depth first, so that a test can compare a
 * whole tree with one string. The function calls itself for each child, so the call stack bounds
 * the depth of the trees it can take.
 */
#include "foundation/tests/XMLSupport.h"

std::string dumpXML(const XMLNode *node, bool lines, bool comments)
{
    // A missing root gives readable text in a failed comparison.
    if (!node)
        return "(none)";
    std::string out;
    switch (node->kind()) {
    case XMLNode::ElementNode: {
        const auto *e = static_cast<const XMLElement *>(node);
        out += e->tagName() ? e->tagName() : "(null)";
        if (lines)
            out += '@' + std::to_string(e->line());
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
        std::string children;
        bool any = false;
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling()) {
            // Skipped before the separator is added, so a left-out comment leaves no extra blank.
            if (!comments && c->isComment())
                continue;
            if (any)
                children += ' ';
            any = true;
            children += dumpXML(c, lines, comments);
        }
        // An element whose children are all skipped comments prints without brackets, like an
        // empty one.
        if (any)
            out += '[' + children + ']';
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
