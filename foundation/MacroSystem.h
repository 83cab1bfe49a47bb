// The program's table of $(Name) text macros, their expansion, and the text form of lists.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Path;

// The description of one macro; the property system shows it as a MacroPropertyClass.
struct MacroDescription
{
    QString name; // the bare macro name, without "$(" and ")"
    bool system;  // a system macro, else a build macro
    QString description;
};

class MacroSystem
{
public:
    using MacroMap = QMap<QString, QString>;

    // Expansion stops after this many passes and returns the text it has, so a definition that
    // reaches itself through a default cannot hang a build.
    static constexpr int maxPasses = 100;
    // Expansion also stops, returning the text it has with the rest of the pass's text as
    // written and a warning (qWarning), once a pass makes the text longer than maxGrowth times
    // the text it was given (and longer than maxLength characters) plus the length of each
    // value substituted, counted once per macro, so that a definition doubling itself on every
    // pass cannot exhaust the memory either. Long texts and long values that do not grow like
    // that expand completely.
    static constexpr qsizetype maxLength = 1 << 20;
    static constexpr qsizetype maxGrowth = 64;

    // Empty tables, then the fourteen system macros (dates and times, host, platform).
    MacroSystem();
    MacroSystem(const MacroSystem &) = delete;
    MacroSystem &operator=(const MacroSystem &) = delete;

    // Expands every $(Name), $(Name:default) and $(Name::literal) reference of the text from the
    // caller's map, then (when asked) the global and the system macros. Never fails: an unknown
    // name without a default stays as written.
    QString replaceMacros(const MacroMap &macros, const QString &text, bool useGlobal,
                          bool useSystem) const;
    // The same with a second map (when not null) asked for the names the first has not, and
    // (when not null) every name looked up appended to consulted, in lookup order: the result
    // depends on the text and on the values of those names alone.
    QString replaceMacros(const MacroMap &macros, const MacroMap *fallback, const QString &text, bool useGlobal,
                          bool useSystem, QStringList *consulted = nullptr) const;

    // The stored system macro or an empty text; dates and times are not computed here.
    QString systemMacro(const QString &name) const;
    // The global macro, else the system macro, else an empty text.
    QString globalMacro(const QString &name) const;
    MacroMap systemMacros() const { return m_system; }
    MacroMap globalMacros() const { return m_global; }

    // A non-empty description appends one more description entry (also for a name described
    // before); the value is stored even when empty.
    void setSystemMacro(const QString &name, const QString &value, const QString &description);
    void setSystemMacroPath(const QString &name, const Path &path, const QString &description);
    // An empty value removes the global macro.
    void setGlobalMacro(const QString &name, const QString &value);
    // Replaces the global macros as a whole; entries with an empty value are kept (defined as
    // the empty text).
    void setGlobalMacros(const MacroMap &macros) { m_global = macros; }

    // The descriptions of the system macros in the order they were set.
    const QList<MacroDescription> &descriptions() const { return m_descriptions; }

    MacroMap overwriteMacros(const MacroMap &base, const MacroMap &overriding) const;
    // "name=value" items: the name is the text before the first '=', nothing is trimmed, and a
    // later item replaces an earlier one of the same name.
    MacroMap macrosFromStringList(const QStringList &list) const;
    // One "name=value" item per entry in name order, the name trimmed.
    QStringList stringListFromMacros(const MacroMap &macros) const;

    // List text form: items joined by ';', with a backslash before every ';' and backslash.
    static QString escape(const QString &text);
    static QString stringFromStringList(const QStringList &list);
    // Splits at unescaped ';'; a backslash takes the next character literally (a final backslash
    // stays). Empty items are kept only with keepEmpty.
    static QStringList stringListFromString(const QString &text, bool keepEmpty);

    // For Date, DateYear, DateMonth, DateDay, Time, TimeHour, TimeMinute and TimeSecond: the
    // current local date or time in that name's format; false for any other name.
    static bool dynamicMacro(const QString &name, QString &value);

    // The host facts behind HostOS, HostArch, HostEXE and HostDLL.
    static QString hostOS();
    static QString hostArch(); // the machine name as uname reports it
    static QString hostEXE();
    static QString hostDLL();

    // The character that introduces references. A caller may change it for one expansion and
    // must put '$' back before any other expansion runs.
    char macroCharacter = '$';

private:
    QList<MacroDescription> m_descriptions;
    MacroMap m_system;
    MacroMap m_global;
};

// The program's one macro table: created first at start-up and kept for the whole run.
extern MacroSystem *macroSystem;

// The program's macro table, or a private one (system macros only) in programs that made none.
MacroSystem &macroTable();
