/*
 * Implements the recording parser: hooks append a line to the log and answer from objects looked
 * up by name. Members and indexes give objects with composed names, such as "a[3]" or "p.x", so a
 * chain of accesses stays readable and a test can give any step a value beforehand. Objects are
 * created at first use and live as long as the parser.
 */
#include "ExpressionRecordingSupport.h"

namespace exprtest {

RecordingParser::RecordingParser() : ExpressionParser(nullptr)
{
    // Set here and not passed to the base constructor, because m_lexer is constructed only after
    // the base class is.
    lexer = &m_lexer;
}

RecordingParser::~RecordingParser() = default;

// Changes the value inside the existing object, so markers already handed out see it.
FakeMarker *RecordingParser::define(const QString &name, const ExpressionType &value)
{
    FakeMarker *m = object(name);
    m->value = value;
    return m;
}

FakeMarker *RecordingParser::object(const QString &name)
{
    // An unknown name never fails: it becomes a 4-byte Integer 0. The map holds shared pointers,
    // so an object keeps its address while the map grows and the raw pointer returned stays
    // usable.
    auto it = m_objects.find(name);
    if (it == m_objects.end())
        it = m_objects.insert(name, std::make_shared<FakeMarker>(name, ExpressionType(0LL, 4u), &log));
    return it->get();
}

QString RecordingParser::nameOf(MarkerType *m)
{
    // The cast relies on markers reaching the hooks having come from object(), which makes nothing
    // but FakeMarker.
    return m ? static_cast<FakeMarker *>(m)->name : QStringLiteral("(null)");
}

std::string RecordingParser::dumpOf(const char *text)
{
    try {
        std::unique_ptr<Expression> tree(parse(text, nullptr));
        return tree ? tree->dump().toStdString() : "(null)";
    } catch (const ParserException &e) {
        return "!" + e.getCause().toStdString();
    }
}

std::string RecordingParser::valueOf(const char *text)
{
    // Parsing happens inside the lambda, so its errors also reach describe() and come back as
    // "!message".
    return describe([&] { return parseAndEvaluate(text, nullptr); });
}

MarkerType *RecordingParser::getScopedIdentifier(const QStringList &names)
{
    const QString name = names.join(QStringLiteral("::"));
    log.append(QStringLiteral("scoped ") + name);
    // "::g" arrives as the single name g and so shares its object with the plain identifier g.
    return object(name);
}

MarkerType *RecordingParser::getIdentifier(const char *name)
{
    log.append(QStringLiteral("id ") + QString::fromLatin1(name));
    return object(QString::fromLatin1(name));
}

MarkerType *RecordingParser::getRegister(const char *name)
{
    log.append(QStringLiteral("reg ") + QString::fromLatin1(name));
    // The @ keeps a register apart from a variable of the same name; the log line omits it.
    return object(QLatin1Char('@') + QString::fromLatin1(name));
}

bool RecordingParser::isUserTypeName(const char *name)
{
    return userTypes.contains(QString::fromLatin1(name));
}

ExpressionType RecordingParser::cast(BaseType *type, const ExpressionType &value)
{
    log.append(QStringLiteral("cast ") + type->dump() + QLatin1Char(' ')
               + QString::fromStdString(describe(value)));
    // The value passes through unchanged, so the log is the only trace of the cast.
    return value;
}

ExpressionType RecordingParser::getDereference(MarkerType *m, unsigned index)
{
    const QString name = nameOf(m) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    log.append(QStringLiteral("index ") + name);
    return ExpressionType(object(name));
}

ExpressionType RecordingParser::getDereference(MarkerType *m, const char *member)
{
    const QString name = nameOf(m) + QLatin1Char('.') + QString::fromLatin1(member);
    log.append(QStringLiteral("member ") + name);
    return ExpressionType(object(name));
}

ExpressionType RecordingParser::getDereference(MarkerType *m, const QStringList &member)
{
    const QString name = nameOf(m) + QLatin1Char('.') + member.join(QStringLiteral("::"));
    log.append(QStringLiteral("member ") + name);
    return ExpressionType(object(name));
}

ExpressionType RecordingParser::getAddressof(MarkerType *m)
{
    // With the optional hooks turned off, the base class throws and no line is logged.
    if (!answerOptionalHooks)
        return ExpressionParser::getAddressof(m);
    log.append(QStringLiteral("addressof ") + nameOf(m));
    return ExpressionType(0x1000ULL, 4u);
}

ExpressionType RecordingParser::getSizeof(MarkerType *m)
{
    if (!answerOptionalHooks)
        return ExpressionParser::getSizeof(m);
    log.append(QStringLiteral("sizeof ") + nameOf(m));
    return ExpressionType(4ULL, 4u);
}

ExpressionType RecordingParser::getAddressofLine(const QString &fileName, unsigned line)
{
    if (!answerOptionalHooks)
        return ExpressionParser::getAddressofLine(fileName, line);
    log.append(QStringLiteral("line ") + fileName + QLatin1Char(':') + QString::number(line));
    return ExpressionType(0x2000ULL, 4u);
}

ExpressionType RecordingParser::assign(MarkerType *target, const ExpressionType &value)
{
    log.append(QStringLiteral("assign ") + nameOf(target) + QLatin1Char('=')
               + QString::fromStdString(describe(value)));
    static_cast<FakeMarker *>(target)->value = value;
    // Returns the plain value and not the marker, so the result cannot be assigned to again.
    return value;
}

ExpressionType RecordingParser::getValue(MarkerType *m)
{
    log.append(QStringLiteral("value ") + nameOf(m));
    return static_cast<FakeMarker *>(m)->value;
}

ExpressionType RecordingParser::callFunction(MarkerType *function, QList<ExpressionType> &arguments)
{
    if (!answerOptionalHooks)
        return ExpressionParser::callFunction(function, arguments);
    QString text = QStringLiteral("call ") + nameOf(function) + QLatin1Char('(');
    // Each argument ends with a semicolon and markers are shown unread, so f(1, a) logs "call
    // f(Integer:1/8;Marker;)".
    for (const ExpressionType &a : std::as_const(arguments))
        text += QString::fromStdString(describe(a)) + QLatin1Char(';');
    log.append(text + QLatin1Char(')'));
    return ExpressionType(static_cast<long long>(arguments.size()), 4u);
}

} // namespace exprtest
