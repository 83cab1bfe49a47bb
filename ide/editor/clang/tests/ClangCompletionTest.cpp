// Completion and definitions on real sources, compared with clang's own completion printer
// (clang -cc1 -code-completion-at), libclang's test driver (c-index-test) for the priorities
// and cursors, and with the worker's threading rules.
#include "foundation/QTxHost.h"
#include "ide/editor/clang/Clang.h"
#include "ide/editor/clang/ClangNavigation.h"
#include "ide/editor/clang/CodeCompletionCollation.h"
#include "ide/editor/clang/CodeCompletionThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>

#include <map>
#include <memory>

namespace {

const QString clangProgram = QStringLiteral("/usr/lib/llvm-14/bin/clang");
const QString indexTest = QStringLiteral("/usr/lib/llvm-14/bin/c-index-test");
const QString newlib = QStringLiteral("/usr/lib/arm-none-eabi/include");

QString dataFile(const char *name)
{
    return QFileInfo(QStringLiteral(DRAVO_TEST_DATA "/") + QLatin1String(name)).canonicalFilePath();
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QString text = QString::fromLatin1(f.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The options a project of the ARM rules would record for the file, as words after the program.
QStringList armOptions()
{
    return {QStringLiteral("--target=arm-none-eabi"), QStringLiteral("-nostdlibinc"), QStringLiteral("-isystem") + newlib};
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Receiver : QObject {
    int ready = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == CodeCompletionReadyEvent::Type) {
            ++ready;
            return true;
        }
        return QObject::event(e);
    }
};

// One editor's clang state, as the editor keeps it.
struct Session {
    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
    CXCodeCompleteResults *results = nullptr;
    std::unique_ptr<CodeCompletionThread> thread;
    Receiver receiver;

    Session()
    {
        EXPECT_TRUE(theClang().loadOnDemand()) << Clang::libraryPath().toStdString();
        index = theClang().createIndex(0, 0);
        thread = std::make_unique<CodeCompletionThread>(index, unit, results);
    }
    ~Session()
    {
        thread->wait();
        thread.reset();
        if (unit)
            theClang().disposeTranslationUnit(unit);
        if (index)
            theClang().disposeIndex(index);
        if (results)
            theClang().disposeCodeCompleteResults(results);
    }
    // Completion with the caret at a 1-based line and 0-based column, as the editor asks it.
    CompletionCollation complete(const QString &path, const QStringList &options, const QStringList &lines, int line,
                                 int caret)
    {
        const CompletionPlace p = completionPlace(lines.at(line - 1), caret);
        QStringList recorded{QStringLiteral("gcc")};
        recorded << options << path << QStringLiteral("-o") << QStringLiteral("out.i");
        const QStringList args = CodeCompletionThread::formArguments(&recorded, path);
        thread->setPrefix(p.prefix);
        thread->startCompletion(&receiver, path, args, lines, p.place, line - 1);
        thread->wait();
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_TRUE(thread->hasNewResults());
        return collateCompletion(results, p.prefix, path, line - 1);
    }
};

// The typed text of a clang completion line: "COMPLETION: name" or "COMPLETION: name : pattern";
// a code pattern ("Pattern : [#type#]word(...)") by its first word.
QString completionName(const QString &line)
{
    static const QRegularExpression resultType(QStringLiteral("\\[#[^#]*#\\]"));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+"));
    QString rest = line.mid(12);
    const int colon = rest.indexOf(QStringLiteral(" : "));
    QString name = colon < 0 ? rest : rest.left(colon);
    if (name == QLatin1String("Pattern")) {
        QString pattern = rest.mid(colon + 3);
        pattern.remove(resultType);
        name = word.match(pattern).captured(0);
    }
    return name;
}

// The names clang offers at the place (1-based line and column), with the least priority
// c-index-test reports for each; both with the editor's options (macros included, as the
// default completion options ask).
std::map<QString, int> oracleNames(const QString &path, const QStringList &options, int line, int column)
{
    const QString at = QStringLiteral("%1:%2:%3").arg(path).arg(line).arg(column);
    QStringList cc{QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"), QStringLiteral("-code-completion-macros"),
                   QStringLiteral("-Xclang"), QStringLiteral("-code-completion-at=") + at};
    cc << options << path;
    QSet<QString> named;
    for (const QString &l : run(clangProgram, cc).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("COMPLETION: ")))
            named.insert(completionName(l));
    }
    QStringList ci{QStringLiteral("-code-completion-at=") + at};
    ci << options << Clang::resourceDirectoryArgument() << path;
    ci.removeAll(QString());
    static const QRegularExpression entry(QStringLiteral("\\{TypedText ([^}]*)\\}.*\\((\\d+)\\)$"));
    std::map<QString, int> priority;
    for (const QString &l : run(indexTest, ci).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = entry.match(l);
        if (!m.hasMatch() || !named.contains(m.captured(1)))
            continue;
        const int p = m.captured(2).toInt();
        auto it = priority.find(m.captured(1));
        if (it == priority.end() || p < it->second)
            priority[m.captured(1)] = p;
    }
    return priority;
}

// The typed letters in order, anywhere in the lower-cased name.
bool looseMatch(const QString &prefix, const QString &name)
{
    QString pattern;
    for (const QChar c : prefix)
        pattern += QRegularExpression::escape(QString(c)) + QStringLiteral(".*");
    return !prefix.isEmpty() && QRegularExpression(QStringLiteral("^.*") + pattern).match(name.toLower()).hasMatch();
}

struct Position {
    const char *file;
    bool arm;
    int line;
    int caret; // 0-based column of the caret
};

TEST(ClangCompletionOracle, SuggestionsEqualClangsNamesAfterThePriorityAndPrefixFilter)
{
    const Position positions[] = {
        {"fifty_headers.c", true, 70, 7},  // "    pri": printf and its kin from stdio.h
        {"fifty_headers.c", true, 73, 8},  // "    memc": string.h
        {"fifty_headers.c", true, 71, 7},  // "    p.x": member after "."
        {"shapes.c", false, 33, 25},       // "shape_": globals and functions of the file
        {"shapes.c", false, 39, 17},       // "s->wi": member after "->"
    };
    for (const Position &pos : positions) {
        const QString path = dataFile(pos.file);
        const QStringList lines = readLines(path);
        const QStringList options = pos.arm ? armOptions() : QStringList();
        Session session;
        const CompletionCollation got = session.complete(path, options, lines, pos.line, pos.caret);
        const CompletionPlace p = completionPlace(lines.at(pos.line - 1), pos.caret);
        QSet<QString> expected;
        for (const auto &[name, priority] : oracleNames(path, options, pos.line, p.place + 1)) {
            if (priority <= 69 && looseMatch(p.prefix, name))
                expected.insert(name);
        }
        QSet<QString> names;
        for (const CollatedSuggestion &s : got.suggestions)
            names.insert(s.name);
        QStringList a = names.values(), b = expected.values();
        a.sort();
        b.sort();
        EXPECT_EQ(a, b) << pos.file << ":" << pos.line;
        EXPECT_FALSE(b.isEmpty()) << pos.file << ":" << pos.line;
        // The worker's own collation of the run: every candidate, sorted by name; its rows for
        // the prefix name the same suggestions in that order, and so do the rows of the
        // prefix's first letter narrowed by the whole prefix.
        const std::shared_ptr<const CompletionCandidates> candidates = session.thread->candidates();
        ASSERT_TRUE(candidates) << pos.file << ":" << pos.line;
        const CandidateRows &rows = session.thread->candidateRows();
        EXPECT_EQ(session.thread->candidatesPrefix(), p.prefix);
        QStringList filtered, collated;
        for (int r : rows.rows)
            filtered << candidates->suggestions.at(r).name;
        for (const CollatedSuggestion &s : got.suggestions)
            collated << s.name;
        std::stable_sort(collated.begin(), collated.end());
        EXPECT_EQ(filtered, collated) << pos.file << ":" << pos.line;
        EXPECT_EQ(filterCandidates(*candidates, p.prefix).rows, rows.rows);
        const CandidateRows first = filterCandidates(*candidates, p.prefix.left(1));
        EXPECT_EQ(filterCandidates(*candidates, p.prefix, &first.rows).rows, rows.rows) << pos.file << ":" << pos.line;
        // Every candidate once in the list by length, the longest names first.
        std::vector<int> each = candidates->byLength;
        std::sort(each.begin(), each.end());
        ASSERT_EQ(each.size(), size_t(candidates->suggestions.size())) << pos.file << ":" << pos.line;
        for (size_t i = 0; i < each.size(); ++i)
            EXPECT_EQ(each[i], int(i)) << pos.file << ":" << pos.line;
        for (size_t i = 1; i < candidates->byLength.size(); ++i)
            EXPECT_GE(candidates->suggestions.at(candidates->byLength[i - 1]).name.size(),
                      candidates->suggestions.at(candidates->byLength[i]).name.size())
                << pos.file << ":" << pos.line;
    }
}

TEST(ClangCompletionOracle, FunctionsExpandWithParenthesesAndCallsGiveSignatures)
{
    const QString path = dataFile("shapes.c");
    const QStringList lines = readLines(path);
    Session session;
    // "shape_" offers the file's functions with "(|)" and its variables as they are.
    CompletionCollation got = session.complete(path, {}, lines, 33, 25);
    QMap<QString, QString> expansion;
    for (const CollatedSuggestion &s : got.suggestions)
        expansion[s.name] = s.expansion;
    EXPECT_EQ(expansion.value("shape_area"), QStringLiteral("shape_area(|)"));
    EXPECT_EQ(expansion.value("shape_count"), QStringLiteral("shape_count"));
    // Right after "shape_add(1, " the caret is in the second argument: one signature whose
    // parts are the call's chunks without the result type, the current one "int height".
    const int afterComma = int(lines.at(37).indexOf(QLatin1String("2,")));
    got = session.complete(path, {}, lines, 38, afterComma);
    EXPECT_TRUE(got.suggestions.isEmpty());
    ASSERT_EQ(got.signatures.size(), 1);
    const CodeEditSignature &s = got.signatures.first();
    const QStringList parts{"shape_add", "(", "int width", ", ", "int height", ", ", "const char *label", ")"};
    EXPECT_EQ(s.parts, parts);
    EXPECT_EQ(s.current, 4);
}

// A unit's first completion carries no diagnostics in this library (they come with the
// completions after a reparse), so the unit's own records, of the same parse, are collated;
// c-index-test prints them as the oracle.
TEST(ClangCompletionOracle, DiagnosticsOfTheCaretLineAreShownAndEveryOneIsLogged)
{
    const QString path = dataFile("shapes.c");
    QStringList lines = readLines(path);
    // Line 32 assigns in a condition (a warning); line 20 names an undeclared variable (an error).
    lines[19] = QStringLiteral("    shape_t *s = &shapes[shape_countx++];");
    QTemporaryDir dir;
    const QString edited = dir.filePath(QStringLiteral("shapes.c"));
    {
        QFile f(edited);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CodeCompletionThread::snapshot(lines));
    }
    const QString file = QFileInfo(edited).canonicalFilePath();
    Session session;
    session.thread->parseTranslationUnit(&session.receiver, file, CodeCompletionThread::formArguments(nullptr, file), lines);
    session.thread->wait();
    ASSERT_NE(session.unit, nullptr);
    // The unit's diagnostics, from the library the binding loaded.
    void *library = QTx::loadDLL(Clang::libraryPath().toLatin1().constData());
    auto count = reinterpret_cast<unsigned (*)(CXTranslationUnit)>(QTx::getDLLAddress(library, "clang_getNumDiagnostics"));
    auto get = reinterpret_cast<CXDiagnostic (*)(CXTranslationUnit, unsigned)>(QTx::getDLLAddress(library, "clang_getDiagnostic"));
    ASSERT_TRUE(count && get);
    auto collate = [&](int caretLine) {
        QList<CXDiagnostic> diagnostics;
        // Counting again may rebuild the unit's set and leave earlier records dangling.
        const unsigned n = count(session.unit);
        for (unsigned i = 0; i < n; ++i)
            diagnostics << get(session.unit, i);
        CompletionCollation out;
        collateDiagnostics(diagnostics, file, caretLine, out, false);
        return out;
    };
    // The oracle: "<file>:<line>:<col>:{ranges}: <severity>: <message>" lines.
    QStringList oracle;
    static const QRegularExpression printed(QStringLiteral("^([^:]+):(\\d+):(\\d+):(?:\\{[^ ]*\\}:)? (note|warning|error|fatal error): (.*)$"));
    QProcess p;
    p.start(indexTest, {QStringLiteral("-test-load-source"), QStringLiteral("local"), QStringLiteral("-Wall"), file});
    ASSERT_TRUE(p.waitForFinished(60000));
    for (const QString &l : QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = printed.match(l);
        // Notes are children of the diagnostic above them, not diagnostics of the unit; the
        // tool prints the unit's diagnostics again after its reparse.
        if (m.hasMatch() && m.captured(4) != QLatin1String("note")) {
            QString message = m.captured(5);
            message.remove(QRegularExpression(QStringLiteral(" \\[-W[^\\]]*\\]$")));
            const QString d = QStringLiteral("%1 %2 %3 %4").arg(m.captured(2), m.captured(3), m.captured(4), message);
            if (!oracle.contains(d))
                oracle << d;
        }
    }
    ASSERT_FALSE(oracle.isEmpty());
    const CompletionCollation at32 = collate(31);
    QStringList logged;
    static const char *severity[] = {"", "", "note", "warning", "error", "fatal error"};
    for (const Bookmark &b : at32.logged) {
        EXPECT_EQ(b.url(), file);
        logged << QStringLiteral("%1 %2 %3 %4").arg(b.line()).arg(b.column()).arg(QLatin1String(severity[b.level()]), b.title());
    }
    EXPECT_EQ(logged.join(QLatin1Char('\n')).toStdString(), oracle.join(QLatin1Char('\n')).toStdString());
    // Shown: only the warning of line 32, with the assignment's range.
    ASSERT_EQ(at32.diagnostics.size(), 1);
    const CodeEditDiagnostic &d = at32.diagnostics.first();
    EXPECT_EQ(d.bookmark.level(), Bookmark::Warning);
    EXPECT_EQ(d.bookmark.line(), 32);
    const int assignment = int(lines.at(31).indexOf(QLatin1String("total =")));
    ASSERT_FALSE(d.ranges.isEmpty());
    EXPECT_EQ(d.ranges.first().first, CodeBufferPosition(31, assignment));
}

TEST(ClangCompletionOracle, SamePlaceKeepsTheResultsAnotherPlaceRecomputesThem)
{
    const QString path = dataFile("shapes.c");
    QStringList lines = readLines(path);
    Session session;
    session.complete(path, {}, lines, 33, 25);
    CXCodeCompleteResults *first = session.results;
    ASSERT_NE(first, nullptr);
    // One more letter of the same identifier: same place, same results.
    lines[32] += QLatin1Char('a');
    const CompletionCollation narrower = session.complete(path, {}, lines, 33, 26);
    EXPECT_EQ(session.results, first);
    for (const CollatedSuggestion &s : narrower.suggestions)
        EXPECT_TRUE(s.name.contains(QLatin1Char('a'))) << s.name.toStdString();
    EXPECT_FALSE(session.thread->reparsing());
    // Another place: new results.
    session.complete(path, {}, lines, 39, 17);
    EXPECT_TRUE(session.thread->reparsing());
    EXPECT_EQ(session.thread->lastLine(), 38);
    EXPECT_EQ(session.receiver.ready, 3);
}

TEST(ClangCompletionOracle, AParseOnlyRunPostsNothingAndResetsThePlace)
{
    const QString path = dataFile("shapes.c");
    Session session;
    session.thread->parseTranslationUnit(&session.receiver, path, CodeCompletionThread::formArguments(nullptr, path),
                                         readLines(path));
    session.thread->wait();
    QCoreApplication::sendPostedEvents(&session.receiver);
    EXPECT_EQ(session.receiver.ready, 0);
    EXPECT_NE(session.unit, nullptr);
    EXPECT_EQ(session.results, nullptr);
    EXPECT_EQ(session.thread->lastLine(), -1);
    EXPECT_TRUE(session.thread->hasNewResults());
    EXPECT_FALSE(session.thread->hasNewResults());
}

TEST(ClangCompletionOracle, WithoutAnIndexNothingIsParsedAndNoFlagIsSet)
{
    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
    CXCodeCompleteResults *results = nullptr;
    CodeCompletionThread thread(index, unit, results);
    Receiver receiver;
    thread.startCompletion(&receiver, dataFile("shapes.c"), {}, {"int x;"}, 0, 0);
    thread.wait();
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.ready, 0);
    EXPECT_FALSE(thread.hasNewResults());
    EXPECT_EQ(unit, nullptr);
}

// Candidates the editor has done with are freed by the worker, at the start of a run after
// the last other holder (the pop-up) let go of them, never by the GUI thread's drop.
TEST(ClangCompletionOracle, RetiredCandidatesAreFreedOnTheWorkerOnceNothingElseHoldsThem)
{
    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
    CXCodeCompleteResults *results = nullptr;
    CodeCompletionThread thread(index, unit, results);
    Receiver receiver;
    const QThread *freedOn = nullptr;
    std::shared_ptr<const CompletionCandidates> editor(new CompletionCandidates,
                                                       [&freedOn](const CompletionCandidates *c) {
                                                           freedOn = QThread::currentThread();
                                                           delete c;
                                                       });
    const std::weak_ptr<const CompletionCandidates> watch = editor;
    std::shared_ptr<const CompletionCandidates> popup = editor;
    const auto run = [&] {
        thread.startCompletion(&receiver, dataFile("shapes.c"), {}, {"int x;"}, 0, 0);
        thread.wait();
    };
    thread.retire(nullptr);
    thread.retire(std::move(editor));
    thread.retire(popup);
    EXPECT_EQ(thread.retiredCount(), 1) << "one reference held is enough";
    run();
    EXPECT_FALSE(watch.expired()) << "the pop-up still shows them";
    popup.reset();
    EXPECT_FALSE(watch.expired()) << "the GUI thread's drop is not the last";
    EXPECT_EQ(freedOn, nullptr);
    run();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(freedOn, &thread);
    EXPECT_EQ(thread.retiredCount(), 0);
}

// Retired candidates nothing else holds are freed as soon as the editor asks, off the GUI
// thread and without waiting for a run; those the pop-up still shows stay, and nothing is
// taken from the worker while it runs.
TEST(ClangCompletionOracle, RetiredCandidatesAreFreedOffTheGuiThreadWhenTheEditorAsks)
{
    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
    CXCodeCompleteResults *results = nullptr;
    CodeCompletionThread thread(index, unit, results);
    std::atomic<const QThread *> freedOn = nullptr;
    std::shared_ptr<const CompletionCandidates> shown(new CompletionCandidates,
                                                      [&freedOn](const CompletionCandidates *c) {
                                                          freedOn = QThread::currentThread();
                                                          delete c;
                                                      });
    const std::weak_ptr<const CompletionCandidates> watch = shown;
    std::shared_ptr<const CompletionCandidates> popup = shown;
    thread.retire(std::move(shown));
    thread.freeRetired();
    EXPECT_EQ(thread.retiredCount(), 1) << "the pop-up still shows them";
    EXPECT_FALSE(watch.expired());
    popup.reset();
    EXPECT_FALSE(watch.expired()) << "the GUI thread's drop is not the last";
    thread.freeRetired();
    EXPECT_EQ(thread.retiredCount(), 0);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(freedOn.load(), nullptr);
    EXPECT_NE(freedOn.load(), QThread::currentThread());
}

// c-index-test -cursor-at prints "<line>:<col> <Kind>=<name>:<line>:<col> ..." with the place
// of the referenced declaration.
TEST(ClangDefinitionOracle, DefinitionsEqualTheCursorsThatCIndexTestReports)
{
    const QString path = dataFile("shapes.c");
    const QStringList lines = readLines(path);
    Session session;
    session.thread->parseTranslationUnit(&session.receiver, path, CodeCompletionThread::formArguments(nullptr, path),
                                         lines);
    session.thread->wait();
    ASSERT_NE(session.unit, nullptr);
    // Uses of a static array, a global, a field, a typedef and a function defined in the file.
    const struct {
        int line, column;
    } places[] = {{20, 19}, {20, 26}, {21, 8}, {18, 1}, {31, 18}, {22, 17}};
    QStringList args{QString()};
    for (const auto &p : places)
        args << QStringLiteral("-cursor-at=%1:%2:%3").arg(path).arg(p.line).arg(p.column);
    args << path;
    args.removeFirst();
    const QStringList out = run(indexTest, args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression reference(QStringLiteral("^(\\d+):(\\d+) \\w+=[^:]*:(\\d+):(\\d+)"));
    int compared = 0;
    for (const QString &l : out) {
        const QRegularExpressionMatch m = reference.match(l);
        if (!m.hasMatch())
            continue;
        const auto got = definitionAt(session.unit, path, m.captured(1).toInt(), m.captured(2).toInt());
        ASSERT_TRUE(got.has_value()) << l.toStdString();
        EXPECT_EQ(got->file, path);
        EXPECT_EQ(got->line, m.captured(3).toInt()) << l.toStdString();
        EXPECT_EQ(got->column, m.captured(4).toInt()) << l.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, int(std::size(places)));
    // A macro expansion goes to the place itself.
    const auto macro = definitionAt(session.unit, path, 15, 12);
    ASSERT_TRUE(macro.has_value());
    EXPECT_EQ(macro->line, 15);
    EXPECT_EQ(macro->column, 12);
    EXPECT_EQ(cursorKindAt(session.unit, path, 15, 12), int(CXCursor_MacroExpansion));
    // A blank line has no definition.
    EXPECT_FALSE(definitionAt(session.unit, path, 12, 1).has_value());
}

} // namespace
