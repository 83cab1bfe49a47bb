/*
 * Gives the language tests their common tools: checking a parser line by line against a table,
 * running an external program, and switching spelling on for a while. In the table check,
 * checkTable passes each row to colour, which parses the line into a guarded buffer and has render
 * turn the stream into a short string to compare. Problems are recorded as test failures and do
 * not throw.
 */
#include "LangsSupport.h"

#include "foundation/UserData.h"
#include "ide/langs/MySpell.h"
#include "properties/EnvironmentSettings.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace langs_test {

namespace {
// Indexed by style number, 0 to 14; its 15 letters have to match the clamp in render.
const char styleLetters[] = "TLCKDMPORFXGAVY";
} // namespace

QString render(const ushort *stream)
{
    QString out;
    if (CodeEditStream::highlightsLine(stream))
        out += QStringLiteral("! ");
    const QString text = CodeEditStream::plainText(stream);
    std::vector<CodeEditRun> runs = CodeEditStream::runs(stream);
    // Touching runs of equal style and attributes are merged, so the expected strings do not
    // depend on how a parser splits its output. Runs at 0 with length 3 and at 3 with length 4
    // become one of length 7.
    std::vector<CodeEditRun> joined;
    for (const CodeEditRun &r : runs) {
        if (!joined.empty() && joined.back().style == r.style && joined.back().attributes == r.attributes
            && joined.back().start + joined.back().length == r.start)
            joined.back().length += r.length;
        else
            joined.push_back(r);
    }
    for (const CodeEditRun &r : joined) {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
        // A bold run of style 3 over int comes out as K*"int". A style above 14 shows as the last
        // letter instead of reading past the array.
        out += QLatin1Char(styleLetters[std::clamp(r.style, 0, 14)]);
        if (r.attributes & CodeEditParser::WavyUnderline)
            out += QLatin1Char('~');
        if (r.attributes & CodeEditParser::Bold)
            out += QLatin1Char('*');
        out += QLatin1Char('"') + text.mid(r.start, r.length) + QLatin1Char('"');
    }
    return out;
}

Coloured colour(CodeEditParser &parser, int startState, const QString &line)
{
    const size_t capacity = size_t(line.size()) * 4 + 10;
    constexpr ushort guard = 0xBEEF;
    // A line of 5 characters has a capacity of 5 x 4 + 10 = 30 units, followed by 16 guard units
    // that reveal a parser writing too far.
    std::vector<ushort> buffer(capacity + 16, guard);
    parser.setState(startState);
    int delta = 0;
    // No length is passed; utf16() supplies a zero-terminated string.
    parser.parse(reinterpret_cast<const ushort *>(line.utf16()), buffer.data(), delta);
    Coloured c;
    for (size_t i = capacity; i < buffer.size(); ++i) {
        if (buffer[i] != guard) {
            ADD_FAILURE() << "wrote beyond 4 x length + 10 units for: " << line.toStdString();
            break;
        }
    }
    const auto end = std::find(buffer.begin(), buffer.begin() + capacity, ushort(0));
    // Without a terminator the stream has no end to read to, so the result goes back with its
    // defaults, before render is called.
    if (end == buffer.begin() + capacity) {
        ADD_FAILURE() << "no terminator within the buffer for: " << line.toStdString();
        return c;
    }
    EXPECT_EQ(CodeEditStream::plainText(buffer.data()), line) << "characters changed";
    c.runs = render(buffer.data());
    c.state = parser.state();
    c.delta = delta;
    c.rawRuns = CodeEditStream::runs(buffer.data());
    return c;
}

// Each row sets its own start state, and the EXPECT checks let the remaining rows run after a
// mismatch.
void checkTable(CodeEditParser &parser, const std::vector<Row> &rows)
{
    for (const Row &r : rows) {
        const Coloured c = colour(parser, r.start, r.line);
        EXPECT_EQ(c.runs.toStdString(), r.runs.toStdString()) << "line: " << r.line.toStdString() << " (start state " << r.start << ")";
        EXPECT_EQ(c.state, r.end) << "end state of: " << r.line.toStdString();
        EXPECT_EQ(c.delta, r.delta) << "nesting delta of: " << r.line.toStdString();
    }
}

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input, int *exitCode,
               QByteArray *standardError)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot run " << program.toStdString() << " (installed by scripts/install-deps)";
        return QByteArray();
    }
    if (!input.isEmpty())
        p.write(input);
    // Signals the end of the input; a program that reads until then would otherwise wait until the
    // timeout below.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        ADD_FAILURE() << program.toStdString() << " did not finish";
    if (exitCode)
        *exitCode = p.exitCode();
    if (standardError)
        *standardError = p.readAllStandardError();
    return p.readAllStandardOutput();
}

// The globals environment and mySpell point at objects this instance owns. The destructor resets
// them to null, not to earlier values, so two instances must not overlap.
SpellingOn::SpellingOn() : m_root(std::make_unique<QTemporaryDir>())
{
    setRootUserDataDir(m_root->path());
    m_settings = std::make_unique<EnvironmentSettings>();
    environment = m_settings.get();
    m_settings->createEntries();
    m_settings->textEditorSpellChecking->setValue(true);
    const QString base = MySpell::systemDictionaryBase();
    EXPECT_FALSE(base.isEmpty()) << "no /usr/share/hunspell/en_US dictionary (installed by scripts/install-deps)";
    m_spell = std::make_unique<MySpell>(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
    EXPECT_TRUE(m_spell->isValid());
    mySpell = m_spell.get();
}

SpellingOn::~SpellingOn()
{
    // Runs before the members are destroyed, so the globals never point at deleted objects.
    mySpell = nullptr;
    environment = nullptr;
}

bool SpellingOn::ok() const
{
    // A missing dictionary only records failures in the constructor, so a test can still ask here
    // whether spelling is usable.
    return m_spell && m_spell->isValid();
}

} // namespace langs_test
