// The line difference engine: a longest common subsequence of two line lists by the
// Hunt-McIlroy method (hashes, common prefix and suffix, equivalence classes, k-candidates),
// every hash match verified against the text, the unmatched stretches reported as entries.
// The classes are those of the verification (a 64-bit hash of the text as the verification
// compares it), so each holds only equal lines and the candidates stay few however many
// distinct lines the files have.
#pragma once

#include <QList>
#include <QStringList>

#include <cstdint>
#include <vector>

// One difference. Line numbers are 1-based; kind 0 inserted, 1 deleted, 2 changed. For an
// insertion leftStart = leftEnd is the left line after which the right lines stand (0: before
// the first); for a deletion rightStart = rightEnd is the right line after which the deleted
// lines stood.
struct DiffEntry
{
    enum Kind : int { Inserted = 0, Deleted = 1, Changed = 2 };
    int leftStart = 0;
    int leftEnd = 0;
    int rightStart = 0;
    int rightEnd = 0;
    int kind = 0;

    bool operator==(const DiffEntry &other) const = default;
};

class Diff
{
public:
    struct line
    {
        int32_t index = 0;
        // The line's class key (never 0); after equiv its class number (0: no right line).
        int64_t hash = 0;
    };
    struct DFile
    {
        QStringList lines;
        int32_t position = 0;
    };
    struct Candidate
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t predecessor = 0;
    };

    Diff() = default;

    // The differences of right against left, in ascending order unless outputOrder is 'e'
    // (descending, edit-script order). Empty when the lists are equal element by element.
    // Never fails.
    QList<DiffEntry> diff(const QStringList &left, const QStringList &right);

    // 'e': descending order; any other value ascending.
    char outputOrder = 0;
    // 0 exact; 1 whitespace runs count as one blank and trailing whitespace is ignored; any
    // other value ignores all whitespace.
    unsigned char whitespaceMode = 0;

    // The hash of one line under the current whitespace mode; never 0.
    int32_t hashOf(const QString &text) const;
    // The class key of one line: a 64-bit hash of the text that the verification compares
    // (squishspace's result where whitespace is treated), so lines the verification takes as
    // equal share it; never 0.
    int64_t classKeyOf(const QString &text) const;
    // The whitespace treatment of the verification step; returns the new length.
    int squishspace(QString &text) const;

private:
    int readline(DFile &file, QString &text);
    int64_t readhash(DFile &file);
    void prepare(int side);
    void prune();
    static void sort(line *view, int count);
    void equiv(line *a, int n, line *b, int m, std::vector<int32_t> &members);
    void unsort(line *a, int n, std::vector<int32_t> &classes);
    int stone(const std::vector<int32_t> &classes, int n, const std::vector<int32_t> &members);
    int search(int k, int32_t y) const;
    int newcand(int32_t x, int32_t y, int32_t predecessor);
    void unravel(int candidate);
    void check();
    void output();
    void change(int a, int b, int e, int f);

    std::vector<line> lines[2];
    int32_t lineCount[2] = {0, 0};
    line *trimmed[2] = {nullptr, nullptr};
    int32_t trimmedCount[2] = {0, 0};
    int32_t prefixLength = 0;
    int32_t suffixLength = 0;
    std::vector<int32_t> thresholds;
    std::vector<Candidate> candidates;
    std::vector<int32_t> matchOf;
    DFile files[2];
    QList<DiffEntry> changes;
};
