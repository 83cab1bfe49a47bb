// The installer's $(Name) table: every path, title and message passes through its expansion.
#pragma once

#include <QMap>
#include <QString>

class InstallMacro
{
public:
    enum Type { Text = 0, PathType = 1 };

    InstallMacro() = default;
    explicit InstallMacro(const QString &value) : m_value(value) {}

    // The value; a path is given in the host's form.
    QString get() const;
    void set(const QString &value) { m_value = value; }
    void setType(Type type) { m_type = type; }
    Type type() const { return m_type; }

private:
    QString m_value;
    Type m_type = Text;
};

class InstallMacros
{
public:
    // A value that names itself beside other text grows with every pass (a destination typed
    // as "$(DestDir)/x"); expansion stops after this many passes and leaves what is left.
    static constexpr int maximumPasses = 32;

    static QMap<QString, InstallMacro> &instance();
    // A name not in the table is added with an empty text value.
    static QString get(const QString &name);
    // 0 when the value is not a decimal number.
    static int getInt(const QString &name);
    static void set(const QString &name, const QString &value);
    static void set(const QString &name, int value);
    static void setPath(const QString &name, const QString &value);
    // Replaces every "$(Name)" of a name in the table, pass after pass until nothing changes;
    // references to other names stay.
    static QString expand(const QString &text);
    // Empties the table (a new run in the same process, as the tests make).
    static void clear();
};

// The entries every run starts with, in this order, followed by the ones the installer finds
// itself (its own folder, the current folder, the system folders, home and temporary folders).
void InstallSetDefaultMacros(const QString &company, const QString &product, const QString &version,
                             const QString &srcDir, const QString &destDir, const QString &programFolderDir,
                             const QString &installerDir, const QString &productRegKey);

// The expansion of name when it is an existing file; otherwise the user is asked to locate it,
// again until it exists. Throws InstallException "Cannot find file '<name>'" when the user gives up.
QString findInstallationFile(QString name);
