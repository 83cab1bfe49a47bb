/*
 * Renders symbol entries as C text and tells whether two of them declare the same thing. Variables
 * and parameters hold the type as one string plus an index where the name belongs. A method joins
 * its arguments' texts, then ordered replacement rules settle the blanks.
 */
#include "ide/navigation/SourceBrowserObject.h"

#include <utility>

namespace {

// The clean-up passes: every rule replaces all its occurrences before the next one runs.
QString &replaceInOrder(QString &text, std::initializer_list<std::pair<const char *, const char *>> rules)
{
    // Read as UTF-8 because the method rules contain a no-break space, which is not ASCII.
    for (const auto &[from, to] : rules)
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return text;
}

bool nameInside(int namePos, const QString &type)
{
    return namePos >= 0 && namePos < type.size();
}

} // namespace

SourceBrowserObject::~SourceBrowserObject() = default;

QString SourceBrowserObject::asString(int) const
{
    return name;
}

bool SourceBrowserObject::isEqual(const SourceBrowserObject *) const
{
    return false;
}

QString SourceBrowserObject::path() const
{
    if (scopePath.isEmpty())
        return name;
    return scopePath + QLatin1Char('.') + name;
}

QString SourceBrowserVariable::asString(int) const
{
    // Type "int (*)(int)" with index 6 and name "cb" gives "int (*cb)(int)"; with index -1 the
    // name follows the type and a blank.
    const bool inside = nameInside(nameIndex, typeText);
    QString t = inside ? typeText.left(nameIndex) : typeText + QLatin1Char(' ');
    if (!name.isEmpty())
        t += name;
    if (inside)
        t += typeText.mid(nameIndex);
    // "( * " must come before "( *", or the blank after the star would stay.
    replaceInOrder(t, {{"( * ", "(*"}, {"( *", "(*"}, {"* )", "*)"}, {" * ", " *"},
                       {"()", "(void)"}, {" )", ")"}, {"( ", "("}});
    if (phylum == TypedefPhylum)
        return QStringLiteral("typedef ") + t;
    return t;
}

bool SourceBrowserVariable::isEqual(const SourceBrowserObject *other) const
{
    // Types are not compared. A method is a variable too, so a variable equals a method of its
    // name, while the method's own test refuses the variable.
    return dynamic_cast<const SourceBrowserVariable *>(other) && other->name == name;
}

QString SourceBrowserArgument::toString(int mode) const
{
    const bool inside = nameInside(nameIndex, typeText);
    QString t = inside ? typeText.left(nameIndex) : typeText + QLatin1Char(' ');
    // Takes back the blank added above: type "char *" and name "s" give "char *s".
    if (t.endsWith(QLatin1String("* ")) || t.endsWith(QLatin1String("& ")))
        t.chop(1);
    if (!nameText.isEmpty()) {
        if ((mode & SourceBrowserMethod::DropUnderscores) && nameText.startsWith(QLatin1String("__")))
            t += nameText.mid(2);
        else
            t += nameText;
    }
    if (inside)
        t += typeText.mid(nameIndex);
    return t.simplified();
}

SourceBrowserMethod::~SourceBrowserMethod()
{
    qDeleteAll(argumentList);
}

QString SourceBrowserMethod::asString(int mode) const
{
    QString t;
    if (mode & WithReturnType) {
        t += typeText;
        if (mode & ReturnTypeOnLine)
            t += QLatin1Char('\n');
        else if (!t.endsWith(QLatin1Char('*')))
            t += QLatin1Char(' ');
    }
    t += name;
    // A place holder for the blank before "(" that the clean-up rules below must not see.
    if (!(mode & NoSeparator))
        t += QChar(0x00A0);
    t += QLatin1Char('(');
    qsizetype indent = 0;
    for (qsizetype i = 0; i < argumentList.size(); ++i) {
        // The column after the opening bracket, 3 for "f (", under which ArgumentsOnLines puts the
        // later arguments.
        if (i == 0)
            indent = t.size();
        else if (mode & ArgumentsOnLines)
            t += QLatin1String(",\n") + QString(indent, QLatin1Char(' '));
        else
            t += QLatin1String(", ");
        t += argumentList[i]->toString(mode);
    }
    t += QLatin1Char(')');
    // The no-break space becomes a blank only after the star rules, which would otherwise eat the
    // blank after a name like "operator*". "()" comes last, so that a "( )" closed up by the
    // earlier rules also becomes "(void)".
    replaceInOrder(t, {{"* ", "*"}, {"& ", "&"}, {" )", ")"}, {"( ", "("}, {" ,", ","},
                       {"\u00A0", " "}, {"()", "(void)"}});
    return t;
}

bool SourceBrowserMethod::isEqual(const SourceBrowserObject *other) const
{
    const auto *method = dynamic_cast<const SourceBrowserMethod *>(other);
    // Argument types are compared as stored text, so "char*" and "char *" differ; the return type
    // and the argument names do not count.
    if (!method || method->name != name || method->argumentList.size() != argumentList.size())
        return false;
    for (qsizetype i = 0; i < argumentList.size(); ++i) {
        if (method->argumentList[i]->type() != argumentList[i]->type())
            return false;
    }
    return true;
}

QString SourceBrowserEnum::asString(int) const
{
    return QStringLiteral("typedef enum {\n  ") + values.join(QLatin1String(",\n  ")) +
           QStringLiteral("\n} ") + name;
}

QString SourceBrowserMacro::asString(int) const
{
    return definition;
}
