/*
 * Keeps one macro table for the whole process and substitutes its values into texts. Values are
 * stored as given, references included, and are resolved only when a text is expanded, so entries
 * may name each other whatever the order they were set in. The search for installation files
 * builds on this by expanding a name again after each answer from the user.
 */
#include "setup/core/InstallMacros.h"

#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Converted on reading, so the table keeps the value as it was set.
QString InstallMacro::get() const
{
    return m_type == PathType ? Path::toOsPath(m_value) : m_value;
}

QMap<QString, InstallMacro> &InstallMacros::instance()
{
    static QMap<QString, InstallMacro> table;
    return table;
}

QString InstallMacros::get(const QString &name)
{
    return instance()[name].get();
}

int InstallMacros::getInt(const QString &name)
{
    bool ok = false;
    const int value = get(name).toInt(&ok, 10);
    return ok ? value : 0;
}

void InstallMacros::set(const QString &name, const QString &value)
{
    // The entry keeps its type: a name once set with setPath() is still read as a path after this.
    instance()[name].set(value);
}

void InstallMacros::set(const QString &name, int value)
{
    set(name, QString::number(value));
}

void InstallMacros::setPath(const QString &name, const QString &value)
{
    InstallMacro &macro = instance()[name];
    macro.set(value);
    macro.setType(InstallMacro::PathType);
}

QString InstallMacros::expand(const QString &text)
{
    QString result = text;
    if (!result.contains(QLatin1String("$(")))
        return result;
    const QMap<QString, InstallMacro> &table = instance();
    // A value may bring in new references, hence the passes. With Root "/opt/p" and Tool
    // "$(Root)/bin", "$(Tool)/a" becomes "$(Root)/bin/a" in pass one, because Root comes before
    // Tool in the map's order, then "/opt/p/bin/a" in pass two; pass three changes nothing and
    // ends the loop.
    for (int pass = 0; pass < maximumPasses; ++pass) {
        QString copy = result;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            copy.replace(QLatin1String("$(") + it.key() + QLatin1Char(')'), it.value().get());
        if (copy == result)
            return result;
        result = copy;
    }
    return result;
}

void InstallMacros::clear()
{
    instance().clear();
}

void InstallSetDefaultMacros(const QString &company, const QString &product, const QString &version,
                             const QString &srcDir, const QString &destDir, const QString &programFolderDir,
                             const QString &installerDir, const QString &productRegKey)
{
    InstallMacros::set(QStringLiteral("Company"), company);
    InstallMacros::set(QStringLiteral("Product"), product);
    InstallMacros::set(QStringLiteral("Version"), version);
    InstallMacros::setPath(QStringLiteral("SrcDir"), srcDir);
    InstallMacros::setPath(QStringLiteral("DestDir"), destDir);
    InstallMacros::setPath(QStringLiteral("ProgramFolderDir"), programFolderDir);
    InstallMacros::setPath(QStringLiteral("InstallerDir"), installerDir);
    InstallMacros::setPath(QStringLiteral("ProductRegKey"), productRegKey);
    QString program;
    const QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        program = arguments.first();
    // A relative program name is resolved against the current folder, so this has to run before
    // anything changes that folder.
    InstallMacros::setPath(QStringLiteral("SrcInstallerDir"), QFileInfo(program).absolutePath());
    InstallMacros::setPath(QStringLiteral("CurrentDir"), QDir::currentPath());
    InstallMacros::setPath(QStringLiteral("OSRootDir"), QTx::osRoot());
    InstallMacros::setPath(QStringLiteral("OSDir"), QTx::osDir());
    InstallMacros::setPath(QStringLiteral("OSArch"), QString::fromLatin1(OS_nativeArchitectureString()));
    InstallMacros::setPath(QStringLiteral("HomeDir"), QDir::homePath());
    InstallMacros::setPath(QStringLiteral("TmpDir"), QTx::tmpDir());
}

QString findInstallationFile(QString name)
{
    for (;;) {
        const QString expanded = InstallMacros::expand(name);
        // Archive sources are folders of the installation medium: anything that exists will do.
        if (QFileInfo::exists(expanded))
            return expanded;
        InstallPrompter *prompter = installPrompter();
        const QString located = prompter ? prompter->locateFile(name) : QString();
        // Without a prompter this throws at once. Only a null text gives up; an empty but non-null
        // answer does not exist as a file and leads to the next question.
        if (located.isNull())
            throw InstallException(QStringLiteral("Cannot find file '") +
                                   QFileInfo(InstallMacros::expand(name)).fileName() + QLatin1Char('\''));
        // The answer is expanded like the first name, so it may contain macros.
        name = located;
    }
}
