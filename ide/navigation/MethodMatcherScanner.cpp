/*
 * Feeds the declaration parser's events to the go-to-method matcher. The installed scanner parses
 * one file into a database that lasts for that call, and a relay forwards the events while the
 * parse runs, so only the events and the parser's result leave it.
 */
#include "ide/navigation/MethodMatcherScanner.h"

#include "ide/langs/MethodMatcher.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/SourceBrowserDatabase.h"

namespace {

// Passes the parser's events on to the matcher.
class Relay : public SourceBrowserEventInterface
{
public:
    explicit Relay(MethodMatcherEvents *to) : m_to(to) {}
    void preprocessorLine(const QString &text, int line) override { m_to->preprocessorLine(text, line); }
    void fixmeComment(const QString &text, int line) override { m_to->fixmeComment(text, line); }
    void declareContainer(SourceBrowserObject::Phylum phylum, const QString &name, const QString &text,
                          const QString &scope, int line) override
    {
        // The matcher's interface takes the phylum as a plain int, so it needs no type of the
        // parser's.
        m_to->declareContainer(int(phylum), name, text, scope, line);
    }
    void endContainer() override { m_to->endContainer(); }
    void declareObject(SourceBrowserObject::Phylum phylum, const QString &name, const QString &text, int line) override
    {
        m_to->declareObject(int(phylum), name, text, line);
    }

private:
    MethodMatcherEvents *m_to;
};

} // namespace

void installMethodMatcherScanner()
{
    MethodMatcher::setScanner([](const Path &file, MethodMatcherEvents *receiver) {
        // All three objects end with the call, so the relay's unowned receiver pointer is not used
        // after parseFile() returns.
        SourceBrowserDatabase database;
        Relay relay(receiver);
        SourceBrowserCParser parser(&database, nullptr, &relay);
        return parser.parseFile(file);
    });
}
