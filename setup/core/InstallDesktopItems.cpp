/*
 * Writes the freedesktop files that put a program in the desktop's menus and make a file type
 * known, then runs the tools that refresh the matching databases. A shortcut or MIME type item
 * builds its file's path by a fixed rule, so the installed check finds what an earlier run wrote.
 * A missing desktop folder ends the item quietly, while a file that cannot be written throws
 * InstallException, which the install pass turns into a question.
 */
#include "setup/core/InstallDesktopItems.h"

#include "foundation/QTxFiles.h"
#include "foundation/SaveDevice.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallTextUtilities.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shared by the items here. A shortcut item takes it in when constructed, a MIME type item at each
// use, so the root has to be set before the shortcuts are created.
QString s_systemRoot = QStringLiteral("/");

// The path must begin with a slash, since the root loses its trailing ones: "/mnt/target//" and
// "/usr/share/mime" give "/mnt/target/usr/share/mime".
QString systemPath(const QString &path)
{
    if (s_systemRoot.isEmpty() || s_systemRoot == QLatin1String("/"))
        return path;
    QString root = s_systemRoot;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + path;
}

QString escapeBlanks(QString text)
{
    return text.replace(QLatin1Char(' '), QLatin1String("\\ "));
}

// False when the file cannot be opened or the commit fails; the callers turn that into an
// InstallException.
bool writeText(const QString &path, const QString &text)
{
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(text.toLocal8Bit());
    return file.commit();
}

} // namespace

void setInstallSystemRoot(const QString &root)
{
    s_systemRoot = root.isEmpty() ? QStringLiteral("/") : root;
}

InstallFreeDesktopShortcutConfigurationItem::InstallFreeDesktopShortcutConfigurationItem(
    const QString &vendor, const QString &applicationName, const QString &command, const QString &icon, bool terminal,
    bool startupNotify, const QString &categories, const QString &mimeTypes, InstallConfigurationItem *parent,
    const QString &name, const QString &description, InstallationLevel level, bool visible)
    : InstallConfigurationItem(parent, name, description, level, visible, allOsTypes),
      m_applicationName(applicationName), m_command(command), m_icon(icon), m_terminal(terminal),
      m_startupNotify(startupNotify), m_categories(categories), m_mimeTypes(mimeTypes)
{
    // Blanks vanish from the vendor and become hyphens in the application name: "My Vendor" and
    // "Text Editor" give myvendor-text-editor.desktop. Removal and the installed check go by this
    // name, so a changed rule would no longer find files installed before.
    QString v = InstallMacros::expand(vendor);
    v.remove(QLatin1Char(' '));
    QString a = InstallMacros::expand(applicationName);
    a.replace(QLatin1Char(' '), QLatin1Char('-'));
    m_desktopFile = systemPath(QStringLiteral("/usr/share/applications")) + QLatin1Char('/') + v.toLower() +
                    QLatin1Char('-') + a.toLower() + QStringLiteral(".desktop");
}

void InstallFreeDesktopShortcutConfigurationItem::installItem()
{
    // Without this folder there is no menu to fill. The item returns normally and the pass counts
    // it as installed.
    if (!QFileInfo(systemPath(QStringLiteral("/usr/share/applications"))).isDir())
        return;
    const QString name = InstallMacros::expand(m_applicationName);
    QString text = QStringLiteral("[Desktop Entry]\nEncoding=UTF-8\n");
    text += QStringLiteral("Name=") + name + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + name + QLatin1Char('\n');
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Exec=") + escapeBlanks(InstallMacros::expand(m_command)) + QLatin1Char('\n');
    if (!m_icon.isEmpty())
        text += QStringLiteral("Icon=") + escapeBlanks(InstallMacros::expand(m_icon)) + QLatin1Char('\n');
    text += m_terminal ? QStringLiteral("Terminal=true\n") : QStringLiteral("Terminal=false\n");
    text += m_startupNotify ? QStringLiteral("StartupNotify=true\n") : QStringLiteral("StartupNotify=false\n");
    // Without categories, NoDisplay keeps the entry out of the menus, but it can still serve to
    // open its MIME types.
    if (!m_categories.isEmpty())
        text += QStringLiteral("Categories=") + m_categories + QLatin1Char('\n');
    else
        text += QStringLiteral("NoDisplay=true\n");
    if (!m_mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + m_mimeTypes + QLatin1Char('\n');
    if (!writeText(m_desktopFile, text))
        throw InstallException(QStringLiteral("Cannot write .desktop file"));
    // Runs once the file is in place, since the tool reads the folder's entries to build its MIME
    // type cache.
    spawnProcessNoOutput({QStringLiteral("update-desktop-database")});
}

void InstallFreeDesktopShortcutConfigurationItem::uninstallItem()
{
    if (!QFileInfo::exists(m_desktopFile))
        return;
    QTx::removeFile(m_desktopFile);
    spawnProcessNoOutput({QStringLiteral("update-desktop-database")});
}

void InstallFreeDesktopShortcutConfigurationItem::installedItem()
{
    // Only the file's presence counts, not its content; checkInstalled then selects the item when
    // it is there.
    setInstalledState(QFileInfo::exists(m_desktopFile) ? fullyInstalled : notInstalled);
}

InstallFreeDesktopMimeTypeConfigurationItem::InstallFreeDesktopMimeTypeConfigurationItem(
    const QString &mimeType, const QString &comment, const QString &subClassOf, const QString &extension,
    const QString &icon, InstallConfigurationItem *parent, const QString &name, const QString &description,
    InstallationLevel level, bool visible)
    : InstallConfigurationItem(parent, name, description, level, visible, allOsTypes), m_mimeType(mimeType),
      m_comment(comment), m_subClassOf(subClassOf), m_extension(extension), m_icon(icon)
{
}

QString InstallFreeDesktopMimeTypeConfigurationItem::fileName() const
{
    // "application/x-demo" becomes "application-x-demo", as a slash would name a subfolder. The
    // package file and the icon share this name.
    QString name = m_mimeType;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString InstallFreeDesktopMimeTypeConfigurationItem::packageFile() const
{
    return systemPath(QStringLiteral("/usr/share/mime")) + QStringLiteral("/packages/") + fileName() + QStringLiteral(".xml");
}

void InstallFreeDesktopMimeTypeConfigurationItem::installItem()
{
    const QString mime = systemPath(QStringLiteral("/usr/share/mime"));
    if (!QFileInfo(mime).isDir())
        return;
    const QString package = packageFile();
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    text += QStringLiteral("  <mime-type type=\"") + m_mimeType + QStringLiteral("\">\n");
    if (!m_subClassOf.isEmpty())
        text += QStringLiteral("    <sub-class-of type=\"") + m_subClassOf + QStringLiteral("\"/>\n");
    if (!m_comment.isEmpty())
        text += QStringLiteral("    <comment>") + m_comment + QStringLiteral("</comment>\n");
    // The pattern adds only the asterisk, so the extension brings its own dot: ".demo" gives
    // "*.demo".
    text += QStringLiteral("    <glob pattern=\"*") + m_extension + QStringLiteral("\"/>\n");
    text += QStringLiteral("  </mime-type>\n</mime-info>\n");
    if (!writeText(package, text))
        throw InstallException(QStringLiteral("Cannot write Mime type file ") + package);
    const QString icons = systemPath(QStringLiteral("/usr/share/icons/hicolor/48x48"));
    if (QFileInfo(icons).isDir()) {
        // The icon is renamed after the MIME type, which is how desktops look it up, and keeps its
        // suffix: demo.png is copied to application-x-demo.png. When the size folder is missing,
        // only the icon step is left out.
        const QString icon = InstallMacros::expand(m_icon);
        const QString iconName = QFileInfo(icon).fileName();
        const qsizetype dot = iconName.indexOf(QLatin1Char('.'));
        const QString suffix = dot >= 0 ? iconName.mid(dot + 1) : QString();
        QTx::copyFile(icon, icons + QStringLiteral("/mimetypes/") + fileName() + QLatin1Char('.') + suffix, false);
        spawnProcessNoOutput({QStringLiteral("gtk-update-icon-cache"), systemPath(QStringLiteral("/usr/share/icons/hicolor"))});
    }
    // Comes last because it compiles the package files, the new one among them, into the database.
    spawnProcessNoOutput({QStringLiteral("update-mime-database"), mime});
}

void InstallFreeDesktopMimeTypeConfigurationItem::installedItem()
{
    // The package file alone decides; the icon plays no part.
    setInstalledState(QFileInfo::exists(packageFile()) ? fullyInstalled : notInstalled);
}

// The association's own text is description, while itemDescription goes to the base class, whose
// private m_description is a separate member. Unlike the two items above, the caller chooses the
// platforms.
InstallFileAssociationConfigurationItem::InstallFileAssociationConfigurationItem(
    Type type, const QString &extension, const QString &description, InstallConfigurationItem *parent,
    const QString &name, const QString &itemDescription, InstallationLevel level, bool visible, OsType osTypes)
    : InstallConfigurationItem(parent, name, itemDescription, level, visible, osTypes), m_type(type),
      m_extension(extension), m_description(description)
{
}
