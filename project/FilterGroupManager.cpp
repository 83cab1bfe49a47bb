/*
 * Keeps the file-kind groups as texts in order of arrival, beside a map from extension to the
 * description of the group that first listed it. addGroup fills both, filters() hands out the
 * texts and matchExtension() reads the map. Constructing a manager points fileFilterGroups at one
 * adapter object, which forwards to whatever filterGroupManager holds at that moment, so changing
 * that pointer changes the answers without installing anything again.
 */
#include "project/FilterGroupManager.h"
#include "foundation/Seams.h"

#include "foundation/Release.h"

namespace {

FilterGroupManager &standardManager()
{
    static FilterGroupManager manager;
    return manager;
}

} // namespace

namespace {

// The foundation asks whatever filterGroupManager holds at the time of the question.
struct GlobalFilterGroups : FileFilterGroups
{
    QString matchExtension(const QString &extension) const override
    {
        return filterGroupManager ? filterGroupManager->matchExtension(extension)
                                  : QStringLiteral("(Other Files)");
    }
} globalFilterGroups;

} // namespace

// Initialised after globalFilterGroups because it stands below it in the same file. Static
// initialisers that run earlier still see a null pointer here.
FilterGroupManager *filterGroupManager = &standardManager();

// The standard groups, there from the program's start (static initialisation); the ELF views
// add theirs.
DRAVO_SEAM("filterGroupManager", "program",
           "the file dialogs offer no file kinds, Find in Files has no file groups and every file of the "
           "explorer is one of \"(Other Files)\"",
           [] { return filterGroupManager != nullptr; });


FilterGroupManager::FilterGroupManager()
{
    fileFilterGroups = &globalFilterGroups;
    // The order of these calls decides the names: "c" and "h" are named by the first two groups,
    // so "C Files" adds a dialog entry but names nothing.
    addGroup(QStringLiteral("C Source Files|c"));
    addGroup(QStringLiteral("C Header Files|h"));
    addGroup(QStringLiteral("C Files|c;h"));
    if (Get_TARGET_CPP()) {
        addGroup(QStringLiteral("C and C++ Files|c;cpp;cxx;cc;h;hpp;hxx"));
        addGroup(QStringLiteral("C++ Source Files|cpp;cxx;cc"));
        addGroup(QStringLiteral("C++ Header Files|hpp;hxx"));
        addGroup(QStringLiteral("C++ Files|cpp;cxx;cc;h;hpp;hxx"));
    }
    addGroup(QStringLiteral("Text Files|txt;log"));
    const char *asmExtension = Get_ASM_FILE_EXTENSION();
    QString assembly = QStringLiteral("Assembly Source Files|asm;s;inc");
    // An extension "src" makes the list "asm;s;inc;src"; null or empty text leaves the three
    // standard ones.
    if (asmExtension && *asmExtension)
        assembly += QLatin1Char(';') + QString::fromLatin1(asmExtension);
    addGroup(assembly);
    addGroup(QStringLiteral("Java Source Files|java"));
    addGroup(QStringLiteral("JavaScript Files|js;jse;scr"));
    addGroup(QStringLiteral("Web Files|htm;html;css"));
    addGroup(QStringLiteral("XML Files|xml;xsd;xsl;xslt"));
    addGroup(QStringLiteral("VHDL Files|vhd;vhdl;bsd;bsdl"));
    addGroup(QStringLiteral("STAPL Files|stapl;jam"));
    addGroup(QStringLiteral("Project Files|wzp"));
    // "*" is stored like an ordinary extension and is no wildcard for matchExtension(): an unknown
    // extension still gives "(Other Files)".
    addGroup(QStringLiteral("All Files|*"));
}

QString FilterGroupManager::description(const QString &group)
{
    return group.section(QLatin1Char('|'), 0, 0);
}

QString FilterGroupManager::extensions(const QString &group)
{
    // A text without "|" has no second section, so its extension list is empty: addGroup then
    // keeps the text but names nothing.
    return group.section(QLatin1Char('|'), 1, 1);
}

QStringList FilterGroupManager::extensionList(const QString &group)
{
    return extensions(group).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString FilterGroupManager::wildExtensions(const QString &group, const QString &separator)
{
    // The replacement reaches only the extensions after a ";", so the first gets its "*." from the
    // front. "*" alone becomes "*.*".
    return QStringLiteral("*.") + extensions(group).replace(QLatin1Char(';'), separator + QStringLiteral("*."));
}

void FilterGroupManager::addGroup(const QString &group, int)
{
    m_groups.append(group);
    const QString name = description(group);
    for (const QString &extension : extensionList(group))
        if (!m_extensions.contains(extension))
            m_extensions.insert(extension, name);
}


void FilterGroupManager::addGroup(const QString &description, const QStringList &extensions)
{
    addGroup(description + QLatin1Char('|') + extensions.join(QLatin1Char(';')));
}

QStringList FilterGroupManager::filters(int) const
{
    return m_groups;
}

QString FilterGroupManager::matchExtension(const QString &extension) const
{
    return m_extensions.value(extension, QStringLiteral("(Other Files)"));
}

QStringList FilterGroupManager::allExtensions()
{
    if (!filterGroupManager)
        return {};
    QStringList list = filterGroupManager->m_extensions.keys();
    list.removeAll(QString());
    return list;
}
