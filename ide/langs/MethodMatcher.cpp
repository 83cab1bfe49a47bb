#include "ide/langs/MethodMatcher.h"

#include "foundation/Seams.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

MethodMatcher::Scanner &scannerSlot()
{
    // One slot for the whole process, created on first use and therefore independent of the order
    // of static initialisation.
    static MethodMatcher::Scanner scanner;
    return scanner;
}

const QRegularExpression &includeExpression()
{
    static const QRegularExpression e(QStringLiteral("#include\\s*(<.*>|\".*\")"));
    return e;
}

} // namespace

void MethodMatcher::setScanner(Scanner scanner)
{
    scannerSlot() = std::move(scanner);
}

bool MethodMatcher::hasScanner()
{
    return bool(scannerSlot());
}

bool MethodMatcher::haveScanner()
{
    return bool(scannerSlot());
}

MethodMatcher::MethodMatcher(bool methods, const Path &file) : m_file(file), m_methods(methods) {}

QString MethodMatcher::includeFileName(const QString &line, bool *system)
{
    // White space is trimmed and collapsed first: "  #include   <vector>" gives the capture
    // "<vector>", and cutting one character at each end leaves "vector".
    const QString s = line.simplified();
    if (system)
        *system = false;
    if (!s.startsWith(QLatin1String("#include")))
        return {};
    const QRegularExpressionMatch m = includeExpression().match(s);
    if (!m.hasMatch())
        return {};
    const QString capture = m.captured(1);
    if (system)
        *system = capture.startsWith(QLatin1Char('<'));
    return capture.mid(1, capture.size() - 2);
}

void MethodMatcher::preprocessorLine(const QString &text, int line)
{
    if (m_methods)
        return;
    if (!text.simplified().startsWith(QLatin1String("#include")) || !includeExpression().match(text).hasMatch())
        return;
    Info i;
    i.includeLine = i.name = i.displayName = text;
    i.line = line;
    m_items.append(i);
}

void MethodMatcher::fixmeComment(const QString &text, int line)
{
    if (!m_methods || text.isEmpty())
        return;
    Info i;
    i.fixmeText = text;
    i.line = line;
    m_items.append(i);
}

void MethodMatcher::declareContainer(int phylum, const QString &name, const QString &displayName,
                                     const QString &scope, int line)
{
    // Counted before the filter, because endContainer() is told no phylum and lowers the depth for
    // containers of every kind.
    ++m_depth;
    if (!m_methods || phylum != FunctionPhylum)
        return;
    Info i;
    i.name = name;
    i.displayName = displayName;
    i.scope = scope;
    i.line = line;
    m_items.append(i);
}

void MethodMatcher::endContainer()
{
    // A stray end from a confused parse must not make later file-scope objects look nested.
    if (m_depth > 0)
        --m_depth;
}

void MethodMatcher::declareObject(int, const QString &name, const QString &, int line)
{
    // Objects inside a container, such as locals of a function, are skipped.
    if (!m_methods || m_depth != 0)
        return;
    Info i;
    i.name = i.displayName = name;
    i.line = line;
    m_items.append(i);
}

QList<MethodMatch> MethodMatcher::matches(const QString &filterText)
{
    if (!m_parsed) {
        // Set whether or not a scanner exists or succeeds, so a failed scan is not repeated by
        // this matcher.
        m_parsed = true;
        if (const Scanner &scan = scannerSlot())
            scan(m_file, this);
    }
    const QString filter = filterText.toLower();
    QList<MethodMatch> result;
    for (const Info &i : std::as_const(m_items)) {
        MethodMatch m;
        m.number = i.line + 1;
        // An empty filter is found at position 0 of every text, so all entries are listed with a
        // match length of 0.
        m.length = int(filter.size());
        if (!i.includeLine.isEmpty()) {
            m.kind = MethodMatch::Include;
            m.text = i.includeLine.simplified();
            // The raw line decides whether it matches, but start refers to the simplified text. A
            // filter with several blanks can match the former only, and start is then -1.
            if (!i.includeLine.toLower().contains(filter))
                continue;
            m.start = int(m.text.toLower().indexOf(filter));
            m.thirdText = i.includeLine;
        } else if (!i.fixmeText.isEmpty()) {
            m.kind = MethodMatch::Fixme;
            m.text = i.fixmeText;
            const int at = int(i.fixmeText.toLower().indexOf(filter));
            if (at < 0)
                continue;
            m.start = at;
            m.thirdText = i.fixmeText;
        } else {
            m.kind = MethodMatch::Function;
            const int at = int(i.name.toLower().indexOf(filter));
            if (at < 0)
                continue;
            if (!i.scope.isEmpty()) {
                m.text = i.scope + QStringLiteral("::") + i.displayName;
                const int inDisplay = int(i.displayName.toLower().indexOf(filter));
                // Skips the scope and "::". For scope "Foo", display name "bar" and filter "ar"
                // this is 3 + 2 + 1 = 6.
                m.start = inDisplay < 0 ? -1 : int(i.scope.size()) + 2 + inDisplay;
            } else {
                m.text = i.displayName;
                m.start = at;
            }
            m.thirdText = i.name;
        }
        result.append(m);
    }
    // Stable, so entries with equal texts, such as overloads, keep the order in which the scanner
    // reported them.
    std::stable_sort(result.begin(), result.end(), [](const MethodMatch &a, const MethodMatch &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("MethodMatcher::setScanner", "navigation", "Find Method and Find Include list nothing",
           [] { return MethodMatcher::hasScanner(); });
