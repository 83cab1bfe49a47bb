// Sinks and a supply for the streaming tests. EventDump: a streamed parse in the text form of dumpXML (with lines, without comments, which a stream does
// not report), so that it compares as one string with the document a load builds: only the root,
// the top-level element that ends last, is shown; "(none)" when there is none.
#pragma once

#include "foundation/XMLParser.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#include <algorithm>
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

// Every event in order, as written, in one string.
class EventLog : public XMLEventSink
{
public:
    void startElement(std::string_view tag, int line) override
    {
        log += "<" + std::string(tag) + "@" + std::to_string(line);
    }
    void attribute(std::string_view name, const char *begin, const char *end) override
    {
        log += " " + std::string(name) + "=" + std::string(begin, end);
    }
    void endElement() override { log += ">"; }
    void text(const char *begin, const char *end) override { log += "[" + std::string(begin, end) + "]"; }
    void cdata(const char *begin, const char *end) override { log += "{" + std::string(begin, end) + "}"; }

    std::string log;
};

// Hands out [text, text + length) step bytes at a time, so that every construct is cut somewhere;
// fails once failAt bytes are out when that is given. Under AddressSanitizer the part not handed
// out yet is poisoned, so that a parser reading ahead of what it was given is caught.
class PieceSupply : public XMLTextSupply
{
public:
    PieceSupply(const char *text, std::size_t length, std::size_t step, std::size_t failAt = std::string::npos)
        : m_text(text), m_length(length), m_step(step), m_failAt(failAt)
    {
        ASAN_POISON_MEMORY_REGION(m_text, m_length);
    }
    ~PieceSupply() override { ASAN_UNPOISON_MEMORY_REGION(m_text, m_length); }
    PieceSupply(const PieceSupply &) = delete;
    PieceSupply &operator=(const PieceSupply &) = delete;

    const char *more(std::size_t, bool &complete) override
    {
        if (m_given >= m_failAt)
            return nullptr;
        m_given = std::min(m_length, m_given + m_step);
        ASAN_UNPOISON_MEMORY_REGION(m_text, m_given);
        complete = m_given == m_length;
        return m_text + m_given;
    }
    void passed(const char *, const std::vector<std::string_view> &) override {}

private:
    const char *m_text;
    std::size_t m_length;
    std::size_t m_step;
    std::size_t m_failAt;
    std::size_t m_given = 0;
};

} // namespace xmltest
