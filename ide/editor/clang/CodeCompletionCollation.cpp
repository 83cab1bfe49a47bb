/*
 * Reads clang's completion results and copies what the editor needs into Qt values, so that
 * nothing returned points into clang's memory. One shared pass gathers diagnostics, signatures and
 * suggestions, and a callback decides which suggestions stay. One entry point filters by prefix
 * during that pass; the other keeps every suggestion and sorts them, so that later prefixes can be
 * filtered without calling clang again. The results themselves remain the caller's to dispose of.
 */
#include "ide/editor/clang/CodeCompletionCollation.h"

#include "ide/editor/clang/Clang.h"

#include <algorithm>

// Taking the leftmost match for each character is enough, since it leaves the most of t for the
// rest. "sz" is found in "size" at 0 and 2. The search resumes after each match, so "aa" needs two
// a's in t.
bool looselyConatained(QString s, const QString &t)
{
    if (s.isEmpty())
        return false;
    qsizetype from = 0;
    for (const QChar c : std::as_const(s)) {
        const qsizetype at = t.indexOf(c, from, Qt::CaseSensitive);
        if (at < 0)
            return false;
        from = at + 1;
    }
    return true;
}

// Scans left from the caret, first over the identifier and then over blanks. For "x = ab" with the
// caret at 6, start is 4, place is 3 (just after the "=") and prefix is "ab". A caret outside the
// line is clamped to it; with no identifier before the caret, start equals the caret and prefix is
// empty.
CompletionPlace completionPlace(const QString &lineText, int caretColumn)
{
    CompletionPlace p;
    const int caret = qBound(0, caretColumn, int(lineText.size()));
    int start = caret;
    auto identifier = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (start > 0 && identifier(lineText.at(start - 1)))
        --start;
    int place = start;
    while (place > 0 && lineText.at(place - 1).isSpace())
        --place;
    p.start = start;
    p.place = place;
    p.prefix = lineText.mid(start, caret - start).toLower();
    return p;
}

Bookmark::Level diagnosticLevel(int severity)
{
    switch (severity) {
    case CXDiagnostic_Note:
        return Bookmark::Note;
    case CXDiagnostic_Warning:
        return Bookmark::Warning;
    case CXDiagnostic_Error:
        return Bookmark::Error;
    case CXDiagnostic_Fatal:
        return Bookmark::Fatal;
    default:
        return Bookmark::NoLevel;
    }
}

namespace {

struct Place {
    CXFile file = nullptr;
    unsigned line = 0, column = 0;
};

Place placeOf(Clang &clang, CXSourceLocation location)
{
    Place p;
    clang.getInstantiationLocation(location, &p.file, &p.line, &p.column, nullptr);
    return p;
}

} // namespace

// Appends to out and never clears it. Null entries are skipped, and a diagnostic without a level
// is neither logged nor shown but is still released when asked.
void collateDiagnostics(const QList<CXDiagnostic> &diagnostics, const QString &editorFile, int caretLine,
                        CompletionCollation &out, bool release)
{
    Clang &clang = theClang();
    for (CXDiagnostic d : diagnostics) {
        if (!d)
            continue;
        const Place at = placeOf(clang, clang.getDiagnosticLocation(d));
        const QString file = at.file ? clang.takeString(clang.getFileName(at.file)) : QString();
        const QString message = clang.takeString(clang.getDiagnosticSpelling(d));
        const Bookmark::Level level = diagnosticLevel(clang.getDiagnosticSeverity(d));
        if (level != Bookmark::NoLevel) {
            const Bookmark b(file, int(at.line), int(at.column), message, level);
            if (!file.isEmpty() && file == editorFile && int(at.line) == caretLine + 1) {
                CodeEditDiagnostic shown{b, {}};
                const unsigned ranges = clang.getDiagnosticNumRanges(d);
                for (unsigned r = 0; r < ranges; ++r) {
                    const CXSourceRange range = clang.getDiagnosticRange(d, r);
                    const Place start = placeOf(clang, clang.getRangeStart(range));
                    const Place end = placeOf(clang, clang.getRangeEnd(range));
                    // A range reaching into another file (a macro's header) is left out.
                    if (!start.file || start.file != end.file || start.line == 0 || end.line == 0)
                        continue;
                    shown.ranges << CodeEditSelection({int(start.line) - 1, int(start.column) - 1},
                                                      {int(end.line) - 1, int(end.column) - 1});
                }
                out.diagnostics << shown;
            }
            out.logged << b;
        }
        if (release)
            clang.disposeDiagnostic(d);
    }
}

namespace {

// Every collated result, each handed to keep() with its lower-case name, which says whether it
// is a suggestion; the signatures and diagnostics go into out.
template <typename Keep>
void collateResults(CXCodeCompleteResults *results, const QString &editorFile, int caretLine, CompletionCollation &out,
                    const Keep &keep)
{
    // results is dereferenced below without a test, so both callers return early on null.
    Clang &clang = theClang();
    QList<CXDiagnostic> diagnostics;
    const unsigned count = clang.codeCompleteGetNumDiagnostics(results);
    for (unsigned i = 0; i < count; ++i)
        diagnostics << clang.codeCompleteGetDiagnostic(results, i);
    collateDiagnostics(diagnostics, editorFile, caretLine, out);
    for (unsigned i = 0; i < results->NumResults; ++i) {
        const CXCompletionResult &r = results->Results[i];
        CXCompletionString cs = r.CompletionString;
        // A lower number means a likelier result: 69 is kept and 70 dropped. A dropped result
        // gives no signature either.
        if (clang.getCompletionPriority(cs) > maximumCompletionPriority)
            continue;
        const unsigned chunks = clang.getNumCompletionChunks(cs);
        bool hasCurrentParameter = false;
        for (unsigned c = 0; c < chunks && !hasCurrentParameter; ++c)
            hasCurrentParameter = clang.getCompletionChunkKind(cs, c) == CXCompletionChunk_CurrentParameter;
        if (hasCurrentParameter) {
            CodeEditSignature signature;
            int marker = -1;
            for (unsigned c = 0; c < chunks; ++c) {
                const CXCompletionChunkKind kind = clang.getCompletionChunkKind(cs, c);
                if (kind == CXCompletionChunk_LeftParen || kind == CXCompletionChunk_Comma) {
                    // The bracket or comma is itself about to be appended at parts.size(), so the
                    // parameter after it lands one further. For "f", "(", "int a", ",", "int b"
                    // the marker is 2 after the bracket and 4 after the comma. The result type is
                    // skipped before the append and so never shifts these indexes.
                    marker = int(signature.parts.size()) + 1;
                } else if (kind == CXCompletionChunk_ResultType) {
                    continue;
                }
                if (kind == CXCompletionChunk_CurrentParameter)
                    signature.current = marker;
                signature.parts << clang.takeString(clang.getCompletionChunkText(cs, c));
            }
            out.signatures << signature;
        }
        QString name, expansion;
        for (unsigned c = 0; c < chunks; ++c) {
            if (clang.getCompletionChunkKind(cs, c) != CXCompletionChunk_TypedText)
                continue;
            name = clang.takeString(clang.getCompletionChunkText(cs, c));
            if (r.CursorKind != CXCursor_FunctionDecl) {
                expansion = name;
                break; // the first typed text names the result
            }
            expansion = name + QStringLiteral("(|)"); // a function: the last typed text wins
        }
        // A result without typed text arrives here with an empty name, which no non-empty prefix
        // matches.
        QString lower = name.toLower();
        if (keep(lower))
            out.suggestions << CollatedSuggestion{name, expansion, int(r.CursorKind)};
    }
}

} // namespace

CompletionCollation collateCompletion(CXCodeCompleteResults *results, const QString &prefix,
                                      const QString &editorFile, int caretLine)
{
    CompletionCollation out;
    if (!results)
        return out;
    collateResults(results, editorFile, caretLine, out, [&prefix](const QString &lower) {
        return !prefix.isEmpty() && looselyConatained(prefix, lower);
    });
    return out;
}

CompletionCandidates collateCandidates(CXCodeCompleteResults *results, const QString &editorFile, int caretLine)
{
    CompletionCandidates candidates;
    if (!results)
        return candidates;
    CompletionCollation out;
    QStringList lower;
    // The callback accepts every result, so lower gains one entry per suggestion and the two lists
    // share their indexes. It takes the name by reference in order to move it out.
    collateResults(results, editorFile, caretLine, out, [&lower](QString &name) {
        lower << std::move(name);
        return true;
    });
    // Sorted by name, equal names in clang's order.
    std::vector<int> order(size_t(out.suggestions.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Sorts indexes, not the suggestions, so that one order can be applied to both lists.
    std::stable_sort(order.begin(), order.end(),
                     [&out](int a, int b) { return out.suggestions.at(a).name < out.suggestions.at(b).name; });
    candidates.suggestions.reserve(qsizetype(order.size()));
    candidates.lowerNames.reserve(qsizetype(order.size()));
    for (int i : order) {
        // Each index occurs once in order, so no entry is moved from twice.
        candidates.suggestions << std::move(out.suggestions[i]);
        candidates.lowerNames << std::move(lower[i]);
    }
    candidates.byLength.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        candidates.byLength[i] = int(i);
    // These indexes refer to the sorted list. Names "ab", "abcd", "xy" give 1, 0, 2; the stable
    // sort keeps "ab" ahead of "xy".
    std::stable_sort(candidates.byLength.begin(), candidates.byLength.end(), [&candidates](int a, int b) {
        return candidates.suggestions.at(a).name.size() > candidates.suggestions.at(b).name.size();
    });
    candidates.signatures = std::move(out.signatures);
    candidates.diagnostics = std::move(out.diagnostics);
    candidates.logged = std::move(out.logged);
    return candidates;
}

// Narrowing through within relies on a name that matches a longer prefix also matching the shorter
// one it extends. The rows go into a new object, so within may point into the very rows the caller
// is about to replace, as the completion thread does.
CandidateRows filterCandidates(const CompletionCandidates &candidates, const QString &prefix, const std::vector<int> *within)
{
    CandidateRows out;
    if (prefix.isEmpty())
        return out;
    const auto consider = [&](int i) {
        const QString &lower = candidates.lowerNames.at(i);
        if (!looselyConatained(prefix, lower))
            return;
        // Taken before the push, the size is the row this candidate will get. exact and loose are
        // thus positions in rows, not candidate indexes: with rows 4 and 9, a first hit on
        // candidate 9 gives 1.
        if (out.loose < 0 && lower.startsWith(prefix))
            out.loose = int(out.rows.size());
        // The prefix is in lower case, so a name such as "Size" can set loose for "si" but not
        // exact.
        if (out.exact < 0 && candidates.suggestions.at(i).name.startsWith(prefix))
            out.exact = int(out.rows.size());
        out.rows.push_back(i);
    };
    if (within) {
        out.rows.reserve(within->size());
        // The given rows are in ascending order when they come from an earlier call, so the result
        // keeps the candidates' name order.
        for (int i : *within)
            consider(i);
    } else {
        for (int i = 0; i < int(candidates.lowerNames.size()); ++i)
            consider(i);
    }
    return out;
}
