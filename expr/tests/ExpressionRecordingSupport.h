// An expression parser whose hooks record every call in one log and answer from named fake
// objects, so tests can see which hooks a tree calls and in which order.
#pragma once

#include "expr/ExpressionParser.h"

#include "ExpressionValueSupport.h"

#include <QMap>
#include <QSet>

#include <memory>

namespace exprtest {

class RecordingParser : public ExpressionParser
{
public:
    RecordingParser();
    ~RecordingParser() override;

    // Makes (or changes) the object `name` that identifiers, members and indexes resolve to.
    FakeMarker *define(const QString &name, const ExpressionType &value);
    // Parses text and returns its dump, or "!message".
    std::string dumpOf(const char *text);
    // Parses and evaluates text and returns describe() of the value, or "!message".
    std::string valueOf(const char *text);

    MarkerType *getScopedIdentifier(const QStringList &names) override;
    MarkerType *getIdentifier(const char *name) override;
    MarkerType *getRegister(const char *name) override;
    bool isUserTypeName(const char *name) override;
    ExpressionType cast(BaseType *type, const ExpressionType &value) override;
    ExpressionType getDereference(MarkerType *object, unsigned index) override;
    ExpressionType getDereference(MarkerType *object, const char *member) override;
    ExpressionType getDereference(MarkerType *object, const QStringList &member) override;
    ExpressionType getAddressof(MarkerType *object) override;
    ExpressionType getSizeof(MarkerType *object) override;
    ExpressionType getAddressofLine(const QString &fileName, unsigned line) override;
    ExpressionType assign(MarkerType *target, const ExpressionType &value) override;
    ExpressionType getValue(MarkerType *object) override;
    ExpressionType callFunction(MarkerType *function, QList<ExpressionType> &arguments) override;

    QStringList log;
    QSet<QString> userTypes{QStringLiteral("T"), QStringLiteral("struct s"), QStringLiteral("u32")};
    // When false, the optional hooks keep the base class's behaviour.
    bool answerOptionalHooks = true;

private:
    FakeMarker *object(const QString &name);
    static QString nameOf(MarkerType *m);

    CStyleLexer m_lexer;
    QMap<QString, std::shared_ptr<FakeMarker>> m_objects;
};

} // namespace exprtest
