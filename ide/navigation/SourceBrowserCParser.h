// The tolerant, single-pass declaration parser over C and C++ sources: it records classes,
// structures, namespaces, enumerations, typedefs, functions, methods and variables in a
// symbol database and sends parse events to a receiver. It never evaluates the preprocessor,
// skips function bodies and initialisers, and keeps going on anything it does not understand.
#pragma once

#include "ide/navigation/SourceBrowserCLexer.h"
#include "ide/navigation/SourceBrowserDatabase.h"

#include <QList>
#include <QString>

#include <functional>

#include <memory>

class Bookmark;
class CodeEditLineIterator;
class Path;

// The receiver of parse events; every operation does nothing by default, so this class is also
// the do-nothing receiver. Lines are 0-based.
class SourceBrowserEventInterface
{
public:
    virtual void preprocessorLine(const QString &text, int line);
    virtual void fixmeComment(const QString &tag, int line);
    virtual void declareContainer(SourceBrowserObject::Phylum phylum, const QString &name,
                                  const QString &text, const QString &scope, int line);
    virtual void endContainer();
    virtual void declareObject(SourceBrowserObject::Phylum phylum, const QString &name,
                               const QString &text, int line);
    virtual void visibilityChange(SourceBrowserObject::Access access, int line);

protected:
    ~SourceBrowserEventInterface() = default;
};

// Where parse problems go: the build log the IDE hands in, one timed group per file.
class SourceBrowserLog
{
public:
    enum Flags { ErrorLevel = 4, TimeStamped = 0x4000 };
    virtual ~SourceBrowserLog() = default;
    virtual void beginGroup(const QString &text, int flags) = 0;
    virtual void endGroup(const QString &text) = 0;
    // An error-level diagnostic (file, 1-based line, message).
    virtual void addResult(const Bookmark &record, int flags) = 0;
};

// A token collected for the declaration at hand.
struct SourceBrowserCToken
{
    QString word;
    int kind = 0;
    QString text() const;
};

class SourceBrowserCParser
{
public:
    // The database is required; the log and the receiver may be null.
    SourceBrowserCParser(SourceBrowserDatabase *database, SourceBrowserLog *log,
                         SourceBrowserEventInterface *events);
    ~SourceBrowserCParser();

    SourceBrowserCParser(const SourceBrowserCParser &) = delete;
    SourceBrowserCParser &operator=(const SourceBrowserCParser &) = delete;

    // Withdraws what the database holds from the file, then records it afresh; always true.
    bool parseFile(const Path &file);
    // Calls `callback` after every `interval` lines read during a parse, so that long work on
    // the GUI thread can let events in within a large file; the callback must leave this parser
    // and its database alone. A null callback removes it.
    void setLinesRead(std::function<void()> callback, int interval)
    {
        linesRead = std::move(callback);
        linesReadInterval = interval > 0 ? interval : 1;
    }
    QString globalComments() const { return fileComments; }

    void reset();
    void clear();
    void removeReferences(const QString &file) { database->removeReferences(file); }

    bool commentInRange(const SourceBrowserObject *object) const;
    bool commentInRangeOfDefinition(const SourceBrowserObject *object) const;

    // How deep classes and structures may nest before deeper bodies are skipped whole.
    static constexpr int MaximumNesting = 256;

private:
    class NullReceiver;

    void getToken();
    bool isGenericToken() const;
    bool isEndOfVarDecl() const;
    void emptyStack() { tokenStack.clear(); }
    bool skipBlock();
    void skipBracketGroup();
    void skipThrowClause();
    void parseUnion();
    void push() { tokenStack.prepend(SourceBrowserCToken{lexer->tokenText, token}); }
    SourceBrowserCToken pop() { return tokenStack.takeFirst(); }
    int frontKind() const { return tokenStack.isEmpty() ? -1 : tokenStack.first().kind; }
    bool commentReaches(int referenceLine) const;
    void attachComment(SourceBrowserObject *object, int referenceLine) const;
    void report(const QString &message, int line);
    int line() const { return lexer->y() - 1; }

    void parseTopLevel();
    void parseTopLevelToken(SourceBrowserContainer *container);
    void parseNamespace(SourceBrowserContainer *container);
    SourceBrowserContainer *parseClassHeader();
    void parseClassDeclaration(SourceBrowserContainer *container, bool nested);
    void parseClassInheritance(SourceBrowserContainer *klass);
    void parseClass(SourceBrowserContainer *klass);
    bool parseClassToken(SourceBrowserContainer *klass);
    QString parseTemplate();
    SourceBrowserEnum *parseEnum();
    void parseGenericToken(SourceBrowserContainer *container);

    void parseMethodsAndVariables(SourceBrowserContainer *container);
    void fillInParsedMethod(SourceBrowserMethod *method, bool operatorName, const QString &scope);
    void parseMethodImpl(bool operatorName, SourceBrowserContainer *container);
    SourceBrowserMethod *parseMethodDeclaration();
    void parseFunctionArgs(SourceBrowserMethod *method);
    SourceBrowserVariable *parseVariable(bool argumentMode, SourceBrowserObject::Phylum phylum);
    void fillInParsedVariable(SourceBrowserVariable *variable, bool argumentMode);
    void fillInParsedVariableHead(SourceBrowserVariable *variable);
    void fillInMultipleVariable(SourceBrowserContainer *container);
    void fillInParsedType(QString &out);
    SourceBrowserContainer *parseStruct(SourceBrowserContainer *container);
    SourceBrowserContainer *fillInParsedStruct(SourceBrowserContainer *container);
    void parseStructDeclarations(SourceBrowserContainer *structure);
    void addMethod(SourceBrowserContainer *container, SourceBrowserMethod *method);
    QString takeName(bool operatorName);

    SourceBrowserDatabase *database;
    std::unique_ptr<CodeEditLineIterator> lineIterator;
    SourceBrowserLog *log;
    SourceBrowserCLexer *lexer = nullptr;
    int token = -1;
    QString path;
    SourceBrowserObject::Access access = SourceBrowserObject::GlobalAccess;
    QList<SourceBrowserCToken> tokenStack; // the front is the token pushed last
    bool staticPending = false;
    int declStartLine = -1;
    SourceBrowserEventInterface *events;
    std::unique_ptr<NullReceiver> ownReceiver;
    Metrics metrics;
    QString fileComments;
    int nesting = 0;
    std::function<void()> linesRead;
    int linesReadInterval = 1;
};
