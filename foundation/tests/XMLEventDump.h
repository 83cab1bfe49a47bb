// The document a streamed parse reports and the one a load builds, in one text form, so that
// the two ways of reading compare as strings: element tag@line{name=value,...}[children], text
// "text", CDATA C"text"; comments are left out (a stream does not report them). Only the root,
// the top-level element that ends last, is shown; "(none)" when there is none.
#pragma once

#include "foundation/XMLDocument.h"
#include "foundation/XMLParser.h"

#include <string>
#include <vector>

namespace xmltest {

inline void dumpLoaded(std::string &out, const XMLNode *node)
{
    switch (node->kind()) {
    case XMLNode::ElementNode: {
        const auto *e = static_cast<const XMLElement *>(node);
        out += e->tagName();
        out += '@' + std::to_string(e->line());
        if (!e->getAttributeList().isEmpty()) {
            out += '{';
            for (const XMLAttribute &a : e->getAttributeList()) {
                out += a.name;
                out += '=';
                out += a.value;
                out += ',';
            }
            out += '}';
        }
        out += '[';
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling())
            dumpLoaded(out, c);
        out += ']';
        break;
    }
    case XMLNode::DataNode:
        out += '"';
        out += static_cast<const XMLData *>(node)->data();
        out += '"';
        break;
    case XMLNode::CommentNode:
        break;
    case XMLNode::CDATASectionNode:
        out += "C\"";
        out += static_cast<const XMLCDATASection *>(node)->CDATASection();
        out += '"';
        break;
    }
}

// The root of a document loaded with its text.
inline std::string dumpLoaded(const XMLDocument &document)
{
    if (!document.root())
        return "(none)";
    std::string out;
    dumpLoaded(out, document.root());
    return out;
}

// The same form built from a stream's reports.
class EventDump : public XMLEventSink
{
public:
    void startElement(std::string_view tag, int line) override
    {
        if (m_open.empty())
            m_current.clear();
        m_current += tag;
        m_current += '@' + std::to_string(line);
        m_open.push_back({m_current.size(), {}});
    }
    void attribute(std::string_view name, const char *begin, const char *end) override
    {
        // A repeated name replaces the value in place, as an element's attribute list does.
        std::string value;
        XMLParser::decodeTo(value, begin, end, false);
        auto &attributes = m_open.back().attributes;
        for (auto &a : attributes)
            if (a.first == name) {
                a.second = value;
                return;
            }
        attributes.emplace_back(std::string(name), value);
    }
    void endElement() override
    {
        Open open = m_open.back();
        m_open.pop_back();
        std::string attributes;
        if (!open.attributes.empty()) {
            attributes += '{';
            for (const auto &a : open.attributes)
                attributes += a.first + '=' + a.second + ',';
            attributes += '}';
        }
        m_current.insert(open.at, attributes + '[');
        m_current += ']';
        if (m_open.empty())
            m_root = m_current;
    }
    void text(const char *begin, const char *end) override
    {
        m_current += '"';
        XMLParser::decodeTo(m_current, begin, end, true);
        m_current += '"';
    }
    void cdata(const char *begin, const char *end) override
    {
        m_current += "C\"";
        m_current.append(begin, end);
        m_current += '"';
    }

    const std::string &root() const { return m_root; }

private:
    struct Open
    {
        std::size_t at; // where the attributes go, after the tag and line
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    std::vector<Open> m_open;
    std::string m_current;
    std::string m_root = "(none)";
};

} // namespace xmltest
