#include "project/SolutionFileLayout.h"

#include "foundation/XMLDocument.h"
#include "project/ProjectElement.h"
#include "project/SolutionFile.h"

#include <QByteArrayView>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// One element of the file as it stands in its bytes. Offsets are byte offsets into the file:
// [start, startTagEnd) is the start tag ("<tag ...>" or "<tag .../>"), [endTagStart, end) the
// end tag; a self-closing element has endTagStart == end == startTagEnd.
struct Span
{
    std::string_view tag;
    qsizetype start = 0;
    qsizetype startTagEnd = 0;
    qsizetype endTagStart = 0;
    qsizetype end = 0;
    bool selfClosing = false;
    std::vector<int> children; // indices into the span list, in document order
    const XMLElement *parsed = nullptr;
};

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// The elements of a file that has parsed already, in document order (the parent before its
// children), or empty when the bytes do not scan as well-formed markup. Comments, CDATA
// sections, processing instructions and declarations (with an internal subset) are stepped
// over; quoted attribute values may hold '>'.
std::vector<Span> scanElements(const QByteArray &bytes)
{
    const char *b = bytes.constData();
    const qsizetype n = bytes.size();
    const QByteArrayView all(bytes);
    std::vector<Span> spans;
    std::vector<int> open;
    const auto find = [&](qsizetype from, const char *what) { return all.indexOf(QByteArrayView(what), from); };
    qsizetype i = 0;
    while (i < n) {
        if (b[i] != '<') {
            ++i;
            continue;
        }
        const QByteArrayView rest = all.sliced(i);
        qsizetype k;
        if (rest.startsWith("<!--")) {
            if ((k = find(i + 4, "-->")) < 0)
                return {};
            i = k + 3;
        } else if (rest.startsWith("<![CDATA[")) {
            if ((k = find(i + 9, "]]>")) < 0)
                return {};
            i = k + 3;
        } else if (rest.startsWith("<?")) {
            if ((k = find(i + 2, "?>")) < 0)
                return {};
            i = k + 2;
        } else if (rest.startsWith("<!")) {
            int depth = 0;
            char quote = 0;
            for (k = i + 2; k < n; ++k) {
                const char c = b[k];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    break;
                }
            }
            if (k >= n)
                return {};
            i = k + 1;
        } else if (rest.startsWith("</")) {
            qsizetype e = i + 2;
            while (e < n && !isNameEnd(b[e]))
                ++e;
            if ((k = all.indexOf('>', e)) < 0 || open.empty())
                return {};
            Span &span = spans[std::size_t(open.back())];
            if (span.tag != std::string_view(b + i + 2, std::size_t(e - i - 2)))
                return {};
            span.endTagStart = i;
            span.end = k + 1;
            open.pop_back();
            i = k + 1;
        } else {
            qsizetype e = i + 1;
            while (e < n && !isNameEnd(b[e]))
                ++e;
            char quote = 0;
            for (k = e; k < n; ++k) {
                const char c = b[k];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (k >= n || e == i + 1)
                return {};
            Span span;
            span.tag = std::string_view(b + i + 1, std::size_t(e - i - 1));
            span.start = i;
            span.startTagEnd = k + 1;
            span.selfClosing = b[k - 1] == '/';
            if (span.selfClosing)
                span.endTagStart = span.end = span.startTagEnd;
            const int index = int(spans.size());
            if (!open.empty())
                spans[std::size_t(open.back())].children.push_back(index);
            else if (!spans.empty())
                return {}; // a second root
            spans.push_back(std::move(span));
            if (!spans.back().selfClosing)
                open.push_back(index);
            i = k + 1;
        }
    }
    if (!open.empty() || spans.empty())
        return {};
    return spans;
}

// Pairs each span with the parsed element at the same place of the document order; false when
// the two trees differ in shape or in tags.
bool attachParsed(std::vector<Span> &spans, int index, const XMLElement *parsed)
{
    Span &span = spans[std::size_t(index)];
    const char *tag = parsed->tagName();
    if (span.tag != std::string_view(tag ? tag : ""))
        return false;
    span.parsed = parsed;
    const XMLElement *c = parsed->firstChildElement();
    for (int child : span.children) {
        if (!c || !attachParsed(spans, child, c))
            return false;
        c = c->nextSiblingElement();
    }
    return c == nullptr;
}

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

Attributes sortedAttributes(const XMLElement *e)
{
    Attributes list;
    for (const XMLAttribute &a : e->getAttributeList())
        list.emplace_back(a.name ? a.name : "", a.value ? a.value : "");
    std::sort(list.begin(), list.end());
    return list;
}

// Whether the two elements hold the same attributes, in whatever order.
bool sameAttributes(const XMLElement *a, const XMLElement *b)
{
    // Most files are in the writer's order already: the same lists side by side first.
    auto i = a->getAttributeList().begin();
    auto j = b->getAttributeList().begin();
    const auto iEnd = a->getAttributeList().end();
    const auto jEnd = b->getAttributeList().end();
    const auto text = [](const char *t) { return std::string_view(t ? t : ""); };
    for (; i != iEnd && j != jEnd; ++i, ++j)
        if (text(i->name) != text(j->name) || text(i->value) != text(j->value))
            break;
    if (i == iEnd && j == jEnd)
        return true;
    return sortedAttributes(a) == sortedAttributes(b);
}

std::string_view attributeValue(const XMLElement *e, const char *name)
{
    const char *value = e->attribute(name);
    return value ? std::string_view(value) : std::string_view();
}

// What pairs a written element with one of the file: its tag and the attribute that names it.
std::pair<std::string_view, std::string_view> pairingParts(const XMLElement *e)
{
    const char *tag = e->tagName();
    const std::string_view name(tag ? tag : "");
    const bool byFile = name == "file" || name == "import";
    return {name, attributeValue(e, byFile ? "file_name" : "Name")};
}

std::string pairingKey(const XMLElement *e)
{
    const auto [tag, name] = pairingParts(e);
    std::string key(tag);
    key += '\0';
    key += name;
    return key;
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The indices of the longest strictly increasing run of the non-negative values (patience
// sorting), as a mask over positions.
std::vector<bool> longestIncreasing(const std::vector<int> &values)
{
    std::vector<int> tails;     // positions of the smallest tail of each run length
    std::vector<int> previous(values.size(), -1);
    for (int i = 0; i < int(values.size()); ++i) {
        if (values[std::size_t(i)] < 0)
            continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[std::size_t(i)],
                                         [&](int position, int v) { return values[std::size_t(position)] < v; });
        if (at != tails.begin())
            previous[std::size_t(i)] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> mask(values.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[std::size_t(i)])
        mask[std::size_t(i)] = true;
    return mask;
}

class LayoutWriter
{
public:
    LayoutWriter(const QByteArray &before, const std::vector<Span> &spans, XMLDocument &document)
        : m_bytes(before.constData(), std::size_t(before.size())), m_spans(spans), m_document(document)
    {
        // New lines end as the file's first line does.
        const std::size_t first = m_bytes.find('\n');
        if (first != std::string_view::npos && first > 0 && m_bytes[first - 1] == '\r')
            m_newline = "\r\n";
    }

    void element(const XMLElement *written, int index, std::string &out);

private:
    std::string_view bytes(qsizetype from, qsizetype to) const
    {
        return m_bytes.substr(std::size_t(from), std::size_t(to - from));
    }
    // The blanks that open the line the span starts on.
    std::string lineIndent(const Span &span) const;
    std::string childIndent(const Span &span) const;
    std::string startTag(const XMLElement *e, bool selfClosing) const;
    std::string fresh(const XMLElement *e, const std::string &indent);
    // What stands between the end of the child before (or the parent's start tag) and the child.
    std::string_view leading(const Span &parent, std::size_t position) const
    {
        const qsizetype from = position == 0 ? parent.startTagEnd : m_spans[std::size_t(parent.children[position - 1])].end;
        return bytes(from, m_spans[std::size_t(parent.children[position])].start);
    }
    static std::string_view trimmedEnd(std::string_view text)
    {
        while (!text.empty() && isBlank(text.substr(text.size() - 1)))
            text.remove_suffix(1);
        return text;
    }

    std::string_view m_bytes;
    const std::vector<Span> &m_spans;
    XMLDocument &m_document;
    const char *m_newline = "\n";
};

std::string LayoutWriter::lineIndent(const Span &span) const
{
    const std::size_t newline = span.start == 0 ? std::string_view::npos : m_bytes.rfind('\n', std::size_t(span.start - 1));
    std::size_t at = newline == std::string_view::npos ? 0 : newline + 1;
    std::string indent;
    while (at < std::size_t(span.start) && (m_bytes[at] == ' ' || m_bytes[at] == '\t'))
        indent += m_bytes[at++];
    return indent;
}

std::string LayoutWriter::childIndent(const Span &span) const
{
    for (std::size_t i = 0; i < span.children.size(); ++i) {
        const std::string_view before = leading(span, i);
        const std::size_t newline = before.rfind('\n');
        if (newline != std::string_view::npos && isBlank(before.substr(newline)))
            return std::string(before.substr(newline + 1));
    }
    return lineIndent(span) + "  ";
}

std::string LayoutWriter::startTag(const XMLElement *e, bool selfClosing) const
{
    std::string tag = "<";
    tag += e->tagName() ? e->tagName() : "";
    for (const XMLAttribute &a : e->getAttributeList()) {
        tag += ' ';
        tag += a.name;
        tag += "=\"";
        xmlEscapeBytes(tag, a.value);
        tag += '"';
    }
    tag += selfClosing ? "/>" : ">";
    return referencesForNonAscii(tag);
}

// An element the file does not have, in the writer's form, its lines after the first indented
// by indent.
std::string LayoutWriter::fresh(const XMLElement *e, const std::string &indent)
{
    std::string text = m_document.toBytes(e, 0, 2);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\n') {
            out += c;
            continue;
        }
        out += m_newline;
        out += indent;
    }
    return referencesForNonAscii(out);
}

void LayoutWriter::element(const XMLElement *written, int index, std::string &out)
{
    const Span &span = m_spans[std::size_t(index)];
    const bool unchanged = sameAttributes(written, span.parsed);
    std::vector<const XMLElement *> children;
    for (const XMLElement *c = written->firstChildElement(); c; c = c->nextSiblingElement())
        children.push_back(c);

    if (span.selfClosing) {
        if (children.empty()) {
            out += unchanged ? std::string(bytes(span.start, span.startTagEnd)) : startTag(written, true);
            return;
        }
        if (unchanged) {
            std::string_view tag = bytes(span.start, span.startTagEnd - 2); // without "/>"
            out += tag;
            out += '>';
        } else {
            out += startTag(written, false);
        }
        const std::string indent = childIndent(span);
        for (const XMLElement *c : children) {
            out += m_newline;
            out += indent;
            out += fresh(c, indent);
        }
        out += m_newline;
        out += lineIndent(span);
        out += "</";
        out += span.tag;
        out += '>';
        return;
    }

    // Pair the written children with the file's: by name first, then a child left over by its
    // tag among the file's children left over between its neighbours' partners (a renamed
    // folder keeps its contents' layout).
    const std::size_t imageCount = span.children.size();
    std::vector<int> partner(children.size(), -1);
    std::vector<bool> taken(imageCount, false);
    // Most often the children are the file's, in its order: paired side by side.
    bool sideBySide = children.size() == imageCount;
    for (std::size_t i = 0; sideBySide && i < imageCount; ++i)
        sideBySide = pairingParts(children[i]) == pairingParts(m_spans[std::size_t(span.children[i])].parsed);
    if (sideBySide) {
        for (std::size_t i = 0; i < imageCount; ++i) {
            partner[i] = int(i);
            taken[i] = true;
        }
    } else {
        std::unordered_map<std::string, std::vector<std::size_t>> byKey;
        for (std::size_t j = imageCount; j-- > 0;)
            byKey[pairingKey(m_spans[std::size_t(span.children[j])].parsed)].push_back(j);
        for (std::size_t i = 0; i < children.size(); ++i) {
            auto found = byKey.find(pairingKey(children[i]));
            if (found == byKey.end() || found->second.empty())
                continue;
            partner[i] = int(found->second.back());
            taken[found->second.back()] = true;
            found->second.pop_back();
        }
        std::size_t from = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (partner[i] >= 0) {
                from = std::size_t(partner[i]) + 1;
                continue;
            }
            std::size_t to = imageCount;
            for (std::size_t next = i + 1; next < children.size(); ++next)
                if (partner[next] >= 0) {
                    to = std::size_t(partner[next]);
                    break;
                }
            for (std::size_t j = from; j < to && j < imageCount; ++j) {
                const Span &candidate = m_spans[std::size_t(span.children[j])];
                if (!taken[j] && candidate.tag == std::string_view(children[i]->tagName())) {
                    partner[i] = int(j);
                    taken[j] = true;
                    from = j + 1;
                    break;
                }
            }
        }
    }
    // Partners in the file's order stay where they are; the others moved.
    const std::vector<bool> inPlace = longestIncreasing(partner);

    std::string body;
    bool kept = false; // the body holds something of the file besides blanks and partners
    std::size_t cursor = 0;
    // The file's children before the next one that stays: an unknown element stays with what
    // leads to it; a removed one leaves its comments and text; a moved one goes with its partner.
    const auto passOver = [&](std::size_t upTo) {
        for (; cursor < upTo; ++cursor) {
            if (taken[cursor])
                continue;
            const Span &old = m_spans[std::size_t(span.children[cursor])];
            const std::string_view before = leading(span, cursor);
            if (ProjectElement::kindOfTag(std::string(old.tag).c_str()) == ProjectElement::Unknown) {
                body += before;
                body += bytes(old.start, old.end);
                kept = true;
            } else if (!isBlank(before)) {
                body += trimmedEnd(before);
                kept = true;
            }
        }
    };
    std::string indent;
    bool haveIndent = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int j = partner[i];
        if (j >= 0 && inPlace[i]) {
            passOver(std::size_t(j));
            body += leading(span, std::size_t(j));
            element(children[i], span.children[std::size_t(j)], body);
            cursor = std::size_t(j) + 1;
            continue;
        }
        if (!haveIndent) {
            indent = childIndent(span);
            haveIndent = true;
        }
        if (j >= 0) {
            const std::string_view before = leading(span, std::size_t(j));
            if (isBlank(before)) {
                body += m_newline;
                body += indent;
            } else {
                body += before;
            }
            element(children[i], span.children[std::size_t(j)], body);
        } else {
            body += m_newline;
            body += indent;
            body += fresh(children[i], indent);
        }
    }
    passOver(imageCount);
    const qsizetype lastEnd = imageCount ? m_spans[std::size_t(span.children.back())].end : span.startTagEnd;
    std::string_view trailing = bytes(lastEnd, span.endTagStart);

    if (children.empty() && !kept && isBlank(trailing) && imageCount > 0) {
        // Its last child went: the writer's form of an element without children.
        out += unchanged ? std::string(bytes(span.start, span.startTagEnd - 1)) + "/>" : startTag(written, true);
        return;
    }
    out += unchanged ? std::string(bytes(span.start, span.startTagEnd)) : startTag(written, false);
    out += body;
    if (imageCount == 0 && !children.empty() && trailing.find('\n') == std::string_view::npos) {
        // Children put into an element written as "<a></a>": its end tag gets a line of its own.
        out += m_newline;
        out += lineIndent(span);
    }
    out += trailing;
    out += bytes(span.endTagStart, span.end);
}

} // namespace

std::optional<std::string> solutionBytesKeepingLayout(const QByteArray &before, const XMLElement *parsed,
                                                      XMLDocument &document, const XMLElement *written)
{
    if (!parsed || !written)
        return std::nullopt;
    std::vector<Span> spans = scanElements(before);
    if (spans.empty() || !attachParsed(spans, 0, parsed))
        return std::nullopt;
    const char *tag = written->tagName();
    if (spans.front().tag != std::string_view(tag ? tag : ""))
        return std::nullopt;
    LayoutWriter writer(before, spans, document);
    const std::string_view all(before.constData(), std::size_t(before.size()));
    std::string out(all.substr(0, std::size_t(spans.front().start)));
    writer.element(written, 0, out);
    out += all.substr(std::size_t(spans.front().end));
    return out;
}
