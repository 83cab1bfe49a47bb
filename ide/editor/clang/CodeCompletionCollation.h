// Turning clang's completion results into what the editor shows: the suggestions that match the
// typed prefix, the signatures of the call the caret is in, the diagnostics of the caret's line,
// and every diagnostic as a record for the completion log.
#pragma once

#include "foundation/Bookmark.h"
#include "ide/editor/core/CodeBuffer.h"

#include <clang-c/Index.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One completion result's chunks without its result type; current is the index in parts of the
// parameter the caret is in, -1 when no "(" or "," came before it.
struct CodeEditSignature {
    QStringList parts;
    int current = -1;
    friend bool operator==(const CodeEditSignature &, const CodeEditSignature &) = default;
};

// A diagnostic of the caret's line with its source ranges (0-based positions).
struct CodeEditDiagnostic {
    Bookmark bookmark;
    QList<CodeEditSelection> ranges;
};

// A completion name with its template ("|" where the caret goes) and clang's cursor kind, which
// picks its icon.
struct CollatedSuggestion {
    QString name;
    QString expansion;
    int cursorKind = 0;
};

struct CompletionCollation {
    QList<CollatedSuggestion> suggestions;
    QList<CodeEditSignature> signatures;
    QList<CodeEditDiagnostic> diagnostics;
    // Every diagnostic of the run, in clang's order, for the completion log.
    QList<Bookmark> logged;
};

// Where completion is asked for on a line: start is the first column of the identifier that
// ends at the caret, prefix that identifier in lower case, and place the column after what
// precedes it with the blanks between skipped (just after a "." or "->", or an operator).
struct CompletionPlace {
    int start = 0;
    int place = 0;
    QString prefix;
};
CompletionPlace completionPlace(const QString &lineText, int caretColumn);

// Results above this priority are left out.
constexpr unsigned maximumCompletionPriority = 69;

// False for an empty s; otherwise whether the characters of s occur in t in order (not
// necessarily next to each other). Characters compare exactly.
bool looselyConatained(QString s, const QString &t);

// The bookmark level of a clang diagnostic severity: note 2, warning 3, error 4, fatal 5; the
// ignored severity (0) gives none (NoLevel).
Bookmark::Level diagnosticLevel(int severity);

// Collates diagnostics (each is released when asked: those of completion results are the
// caller's to release, those of a unit belong to it): every one with a level is logged; those in the
// editor's file on the caret's line are shown with their ranges.
void collateDiagnostics(const QList<CXDiagnostic> &diagnostics, const QString &editorFile, int caretLine,
                        CompletionCollation &out, bool release = true);

// Collates the results (sorted already). prefix is the typed identifier in lower case (no
// suggestions when empty); editorFile the canonical path of the editor's file and caretLine its
// 0-based caret line, which pick the diagnostics shown. Null results give empty lists.
CompletionCollation collateCompletion(CXCodeCompleteResults *results, const QString &prefix,
                                      const QString &editorFile, int caretLine);

// Every suggestion of a completion run whatever the prefix, sorted by name (code-unit order,
// clang's order among equal names), each name also in lower case: what the popup filters as the
// user types on at the same place.
struct CompletionCandidates {
    QList<CollatedSuggestion> suggestions;
    QStringList lowerNames;
    // The suggestions' indexes, the longest name first (equal lengths in the suggestions'
    // order): the popup finds the longest names it shows without reading every name. Empty when
    // not made (the popup then reads the names).
    std::vector<int> byLength;
    QList<CodeEditSignature> signatures;
    QList<CodeEditDiagnostic> diagnostics;
    QList<Bookmark> logged;
};
CompletionCandidates collateCandidates(CXCodeCompleteResults *results, const QString &editorFile, int caretLine);

// The candidates a prefix (in lower case) keeps, as collateCompletion keeps them, in the
// candidates' order; with `within`, only those among the rows it gives (the rows of a prefix
// that this one extends). exact is the first row whose name starts with the prefix as written,
// loose the first whose lower-case name does (-1 for none).
struct CandidateRows {
    std::vector<int> rows;
    int exact = -1;
    int loose = -1;
};
CandidateRows filterCandidates(const CompletionCandidates &candidates, const QString &prefix,
                               const std::vector<int> *within = nullptr);
