// The entries of the go-to-method and go-to-include choosers: the functions, file-scope
// declarations, fixme comments or include lines of one source file, gathered from the events of
// the C and C++ declaration parser, and the entries that match a typed filter.
//
// The declaration parser lives above this library; it installs itself as the scanner at start
// (see setScanner). Without a scanner a file yields no entries.
#pragma once

#include "foundation/Path.h"

#include <QList>
#include <QString>

#include <functional>

// The parse events the matcher listens to, in the parser's terms: lines count from 0, phylum 2
// is a function with a body.
class MethodMatcherEvents
{
public:
    virtual ~MethodMatcherEvents() = default;
    virtual void preprocessorLine(const QString &text, int line) = 0;
    virtual void fixmeComment(const QString &text, int line) = 0;
    virtual void declareContainer(int phylum, const QString &name, const QString &displayName,
                                  const QString &scope, int line) = 0;
    virtual void endContainer() = 0;
    virtual void declareObject(int phylum, const QString &name, const QString &text, int line) = 0;
};

// One entry offered for a filter.
struct MethodMatch
{
    enum Kind { Include, Fixme, Function };
    Kind kind = Function;
    QString text;       // as displayed
    int start = -1;     // the part of text matched by the filter
    int length = 0;
    QString thirdText;  // the raw include line, the fixme text or the name
    int number = -1;    // 1-based line
};

class MethodMatcher : public MethodMatcherEvents
{
public:
    static constexpr int FunctionPhylum = 2;

    // Parses the file (reading it through CodeEditLineIterator, so an open editor's text),
    // reporting to the receiver; false when it could not be read.
    using Scanner = std::function<bool(const Path &file, MethodMatcherEvents *receiver)>;
    static void setScanner(Scanner scanner);
    static bool hasScanner();
    static bool haveScanner();

    struct Info
    {
        QString includeLine;
        QString fixmeText;
        QString name;
        QString displayName;
        QString scope;
        int line = 0;
    };

    MethodMatcher(bool methods, const Path &file);

    // The entries matching the filter, in case-insensitive order of their texts. The file is
    // parsed at the first call only; later calls reuse its entries.
    QList<MethodMatch> matches(const QString &filter);

    const QList<Info> &items() const { return m_items; }
    bool methods() const { return m_methods; }

    // The include file named by an include line: the name inside the brackets or quotes, and
    // whether it is a system include (angle brackets). Empty when the line names none.
    static QString includeFileName(const QString &line, bool *system);

    void preprocessorLine(const QString &text, int line) override;
    void fixmeComment(const QString &text, int line) override;
    void declareContainer(int phylum, const QString &name, const QString &displayName,
                          const QString &scope, int line) override;
    void endContainer() override;
    void declareObject(int phylum, const QString &name, const QString &text, int line) override;

private:
    QList<Info> m_items;
    Path m_file;
    bool m_methods;
    bool m_parsed = false;
    int m_depth = 0;
};
