#include "foundation/MacroSystem.h"
#include "foundation/Seams.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <vector>

MacroSystem *macroSystem = nullptr;

// The program's macros, made by each program's start-up (the IDE's step "macro system").
DRAVO_SEAM("macroSystem", "macro system",
           "no macro is replaced: tool commands, paths, templates and settings keep their $(...) names",
           [] { return macroSystem != nullptr; });


MacroSystem &macroTable()
{
    if (macroSystem)
        return *macroSystem;
    static MacroSystem fallback;
    return fallback;
}

QString MacroSystem::hostOS()
{
    return QTx::hostFacts().os;
}

QString MacroSystem::hostArch()
{
    return QTx::hostFacts().arch;
}

QString MacroSystem::hostEXE()
{
    return QTx::hostFacts().exe;
}

QString MacroSystem::hostDLL()
{
    return QTx::hostFacts().dll;
}

MacroSystem::MacroSystem()
{
    setSystemMacro(QStringLiteral("Date"), QString(), QStringLiteral("Day Month Year e.g. 21 June 2011."));
    setSystemMacro(QStringLiteral("DateYear"), QString(), QStringLiteral("Year e.g. 2011."));
    setSystemMacro(QStringLiteral("DateMonth"), QString(), QStringLiteral("Month e.g. June."));
    setSystemMacro(QStringLiteral("DateDay"), QString(), QStringLiteral("Day e.g. 21."));
    setSystemMacro(QStringLiteral("Time"), QString(), QStringLiteral("Hour:Minutes:Seconds e.g. 15:34:03."));
    setSystemMacro(QStringLiteral("TimeHour"), QString(), QStringLiteral("Hour e.g. 15."));
    setSystemMacro(QStringLiteral("TimeMinute"), QString(), QStringLiteral("Minute e.g. 34."));
    setSystemMacro(QStringLiteral("TimeSecond"), QString(), QStringLiteral("Second e.g. 03."));
    setSystemMacro(QStringLiteral("HostArch"), hostArch(),
                   QStringLiteral("The CPU architecture that DravoOmbrel is running on e.g. x86."));
    setSystemMacro(QStringLiteral("HostOS"), hostOS(),
                   QStringLiteral("The name of the operating system that DravoOmbrel is running on e.g. win."));
    setSystemMacro(QStringLiteral("Micro"), QString::fromLatin1(Get_PLATFORM()),
                   QStringLiteral("The DravoWorks target e.g. ARM."));
    setSystemMacro(QStringLiteral("TargetID"), QString::number(Get_TARGET_PROCESSOR()),
                   QStringLiteral("ID number representing the DravoWorks target."));
    setSystemMacro(QStringLiteral("HostEXE"), hostEXE(),
                   QStringLiteral("The file extension for executables on the CPU that DravoOmbrel is running "
                                  "on e.g. .exe."));
    setSystemMacro(QStringLiteral("HostDLL"), hostDLL(),
                   QStringLiteral("The file extension for dynamic link libraries on the CPU that DravoOmbrel "
                                  "is running on e.g. .dll."));
}

// Reference grammar, one pass over the text:
//   $(name)           the macro's value, or the reference as written when it is defined nowhere
//   $(name:default)   the value, else the default (expanded again by the next pass)
//   $(name::literal)  the value, else the literal text, which no further pass expands
// Parentheses nest inside a reference. A pass is followed by another only when some reference
// of it held the macro character and the pass changed the text.
QString MacroSystem::replaceMacros(const MacroMap &macros, const QString &text, bool useGlobal,
                                   bool useSystem) const
{
    return replaceMacros(macros, nullptr, text, useGlobal, useSystem);
}

QString MacroSystem::replaceMacros(const MacroMap &macros, const MacroMap *fallback, const QString &text,
                                   bool useGlobal, bool useSystem, QStringList *consulted) const
{
    const QChar mc = QLatin1Char(macroCharacter);
    const QChar open = QLatin1Char('(');
    const QChar close = QLatin1Char(')');
    const QChar colon = QLatin1Char(':');

    // The bound is on growth, not on length: the values substituted are material of the text,
    // not growth of it, so that a long value (a long file name) expands silently while a
    // definition that repeats itself, or a value named over and over by its own references,
    // stops. Every value the given text names counts; a later pass adds only the value of a
    // macro that no earlier substitution named.
    qsizetype limit = std::max(maxLength, text.size() * maxGrowth);
    QSet<QString> counted;
    int pass = 1;
    const auto material = [&](const QString &name, qsizetype size) {
        if (pass == 1 || !counted.contains(name))
            limit += size;
        counted.insert(name);
    };
    QString work = text;
    for (;; ++pass) {
        QString result;
        result.reserve(work.size());
        bool rescan = false;
        const qsizetype n = work.size();
        // One sweep finds the ')' that ends the reference opened by each '(' (the matching
        // parenthesis) and counts the macro characters before each position, so that no
        // reference, and above all no unterminated one, is scanned once for each '(' in it.
        std::vector<qsizetype> closing(size_t(n), -1);
        std::vector<qsizetype> marks(size_t(n) + 1, 0);
        {
            std::vector<qsizetype> opened;
            for (qsizetype k = 0; k < n; ++k) {
                const QChar ch = work.at(k);
                marks[size_t(k) + 1] = marks[size_t(k)] + (ch == mc ? 1 : 0);
                if (ch == open) {
                    opened.push_back(k);
                } else if (ch == close && !opened.empty()) {
                    closing[size_t(opened.back())] = k;
                    opened.pop_back();
                }
            }
        }
        qsizetype i = 0;
        while (i < n) {
            if (result.size() > limit) {
                qWarning("macro expansion stopped: the text grew from %lld to more than %lld characters "
                         "(a definition that repeats itself?); the rest is left unexpanded",
                         static_cast<long long>(text.size()), static_cast<long long>(limit));
                result += QStringView(work).mid(i);
                return result;
            }
            const QChar c = work.at(i);
            if (c != mc || i + 1 >= n || work.at(i + 1) != open) {
                result += c;
                ++i;
                continue;
            }
            const qsizetype j = closing[size_t(i) + 1];
            // A macro character inside the reference (or, unterminated, anywhere after it).
            if (marks[size_t(j < 0 ? n : j)] > marks[size_t(i) + 2])
                rescan = true;
            if (j < 0) {
                // Unterminated: drop the macro character and copy the rest from the '('.
                ++i;
                continue;
            }
            const QString reference = work.mid(i + 2, j - (i + 2));

            QString name;
            QString replacement;
            const qsizetype sep = reference.indexOf(colon);
            if (sep < 0) {
                name = reference;
                replacement = QString(mc) + open + reference + close;
            } else if (sep + 1 < reference.size() && reference.at(sep + 1) == colon) {
                name = reference.left(sep);
                replacement = reference.mid(sep + 2);
                rescan = false;
            } else {
                name = reference.left(sep);
                replacement = reference.mid(sep + 1);
            }

            if (consulted)
                consulted->append(name);
            const QString *value = nullptr;
            auto it = macros.constFind(name);
            if (it != macros.constEnd()) {
                value = &it.value();
            } else if (fallback && (it = fallback->constFind(name)) != fallback->constEnd()) {
                value = &it.value();
            } else if (useGlobal && (it = m_global.constFind(name)) != m_global.constEnd()) {
                value = &it.value();
            } else if (useSystem && (it = m_system.constFind(name)) != m_system.constEnd()) {
                value = &it.value();
            }
            if (value) {
                QString dynamic;
                const QString &substituted = dynamicMacro(name, dynamic) ? dynamic : *value;
                material(name, substituted.size());
                result += substituted;
            } else {
                result += replacement;
            }
            i = j + 1;
        }
        if (!rescan || result == work || pass >= maxPasses)
            return result;
        work = result;
    }
}

QString MacroSystem::systemMacro(const QString &name) const
{
    return m_system.value(name);
}

QString MacroSystem::globalMacro(const QString &name) const
{
    auto it = m_global.constFind(name);
    return it != m_global.constEnd() ? it.value() : systemMacro(name);
}

void MacroSystem::setSystemMacro(const QString &name, const QString &value, const QString &description)
{
    if (!description.isEmpty())
        m_descriptions.append({name, true, description});
    m_system.insert(name, value);
}

void MacroSystem::setSystemMacroPath(const QString &name, const Path &path, const QString &description)
{
    setSystemMacro(name, path.osPathQString(), description);
}

void MacroSystem::setGlobalMacro(const QString &name, const QString &value)
{
    if (value.isEmpty())
        m_global.remove(name);
    else
        m_global.insert(name, value);
}

MacroSystem::MacroMap MacroSystem::overwriteMacros(const MacroMap &base, const MacroMap &overriding) const
{
    MacroMap result = base;
    for (auto it = overriding.constBegin(); it != overriding.constEnd(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

MacroSystem::MacroMap MacroSystem::macrosFromStringList(const QStringList &list) const
{
    MacroMap result;
    for (const QString &item : list) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            result.insert(item, QString());
        else
            result.insert(item.left(eq), item.mid(eq + 1));
    }
    return result;
}

QStringList MacroSystem::stringListFromMacros(const MacroMap &macros) const
{
    QStringList result;
    for (auto it = macros.constBegin(); it != macros.constEnd(); ++it)
        result.append(it.key().trimmed() + QLatin1Char('=') + it.value());
    return result;
}

QString MacroSystem::escape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

QString MacroSystem::stringFromStringList(const QStringList &list)
{
    QString result;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            result += QLatin1Char(';');
        result += escape(list.at(i));
    }
    return result;
}

QStringList MacroSystem::stringListFromString(const QString &text, bool keepEmpty)
{
    QStringList result;
    QString item;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            item += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            if (keepEmpty || !item.isEmpty())
                result.append(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (keepEmpty || !item.isEmpty())
        result.append(item);
    return result;
}

bool MacroSystem::dynamicMacro(const QString &name, QString &value)
{
    static const struct {
        const char *name;
        const char *pattern;
    } formats[] = {
        {"Date", "d MMMM yyyy"}, {"DateYear", "yyyy"}, {"DateMonth", "MM"}, {"DateDay", "dd"},
        {"Time", "hh:mm:ss"},    {"TimeHour", "hh"},   {"TimeMinute", "mm"}, {"TimeSecond", "ss"},
    };
    for (const auto &f : formats) {
        if (name == QLatin1String(f.name)) {
            // What the clock says is in no file: a run that reads it is never replayed.
            ConsultedFiles::unsure();
            value = QDateTime::currentDateTime().toString(QString::fromLatin1(f.pattern));
            return true;
        }
    }
    return false;
}
