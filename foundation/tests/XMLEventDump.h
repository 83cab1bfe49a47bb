// A streamed parse in the text form of dumpXML (with lines, without comments, which a stream does
// not report), so that it compares as one string with the document a load builds: only the root,
// the top-level element that ends last, is shown; "(none)" when there is none.
#pragma once

#include "foundation/XMLParser.h"

#include <string>
#include <utility>
#include <vector>

namespace xmltest {

class EventDump : public XMLEventSink
{
public:
    void startElement(std::string_view tag, int line) override
    {
        if (m_open.empty())
            m_current.clear();
        else
            child();
        m_current += tag;
        m_current += '@' + std::to_string(line);
        m_open.push_back({m_current.size(), false, {}});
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
        const Open open = m_open.back();
        m_open.pop_back();
        std::string head;
        if (!open.attributes.empty()) {
            head += '{';
            for (const auto &a : open.attributes) {
                if (&a != &open.attributes.front())
                    head += ',';
                head += a.first + '=' + a.second;
            }
            head += '}';
        }
        if (open.children) {
            head += '[';
            m_current += ']';
        }
        m_current.insert(open.at, head);
        if (m_open.empty())
            m_root = m_current;
    }
    void text(const char *begin, const char *end) override
    {
        child();
        m_current += '"';
        XMLParser::decodeTo(m_current, begin, end, true);
        m_current += '"';
    }
    void cdata(const char *begin, const char *end) override
    {
        child();
        m_current += "C\"";
        m_current.append(begin, end);
        m_current += '"';
    }

    const std::string &root() const { return m_root; }

private:
    struct Open
    {
        std::size_t at; // where the attributes go, after the tag and line
        bool children;
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    void child()
    {
        Open &parent = m_open.back();
        if (parent.children)
            m_current += ' ';
        parent.children = true;
    }

    std::vector<Open> m_open;
    std::string m_current;
    std::string m_root = "(none)";
};

} // namespace xmltest
