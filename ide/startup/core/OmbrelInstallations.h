// The installed versions of the product family that the installer registered, and the
// launcher's choice of the installation that should open a file.
//
// Registry layout (the toolkit's per-user QSettings store, shared with the installer):
//   <owner>/<product>/Installer/<version>/DestDir = the installation directory
// An installation's program is <DestDir>/bin/dravoombrel; the first line of
// <DestDir>/bin/version.txt, when present and not empty, overrides the version subkey.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Up to five parts "major.minor.revision.build.sourceRevision"; -1 (a null build text) is
// undefined. Empty parts are dropped before counting ("2..1" is 2.1); a part that is not a
// number reads as 0.
class OmbrelInstallationVersion
{
public:
    OmbrelInstallationVersion() = default;
    explicit OmbrelInstallationVersion(const QString &text) { setVersion(text); }
    OmbrelInstallationVersion(int major, int minor, int revision, const QString &build, int sourceRevision)
    {
        setVersion(major, minor, revision, build, sourceRevision);
    }

    static void getVersionNumbers(const QString &text, int &major, int &minor, int &revision, QString &build,
                                  int &sourceRevision);
    void setVersion(const QString &text);
    void setVersion(int major, int minor, int revision, const QString &build, int sourceRevision);

    int majorVersionNumber() const { return m_major; }
    int minorVersionNumber() const { return m_minor; }
    int revisionNumber() const { return m_revision; }
    QString buildString() const { return m_build; }
    int svnRevisionNumber() const { return m_sourceRevision; }
    bool isUndefined() const { return m_major == -1 && m_minor == -1 && m_revision == -1; }

    // "major.minor" ("2.2"); an undefined part prints as "-1".
    QString toString() const;

    // Majors decide; then minors and revisions, each only while both sides define it (an
    // undefined one makes the versions equal); then source revisions when both are defined.
    // The build text never counts. Negative, zero or positive.
    int compare(const OmbrelInstallationVersion &other) const;
    bool operator<(const OmbrelInstallationVersion &o) const { return compare(o) < 0; }
    bool operator>(const OmbrelInstallationVersion &o) const { return compare(o) > 0; }
    bool operator<=(const OmbrelInstallationVersion &o) const { return compare(o) <= 0; }
    bool operator>=(const OmbrelInstallationVersion &o) const { return compare(o) >= 0; }
    bool operator==(const OmbrelInstallationVersion &o) const { return compare(o) == 0; }

private:
    int m_major = -1;
    int m_minor = -1;
    int m_revision = -1;
    QString m_build;
    int m_sourceRevision = -1;
};

class OmbrelInstallation
{
public:
    OmbrelInstallation(const QString &productName, const OmbrelInstallationVersion &version,
                       const QString &programPath)
        : productName(productName), version(version), programPath(programPath)
    {
    }

    // Starts the program with the arguments as a child process and does not wait for it; a
    // program that cannot be started is not reported (the caller ends either way).
    void start(const QStringList &arguments) const;

    QString productName;
    OmbrelInstallationVersion version;
    QString programPath;
};

// Product names ascending (code-unit order), then newest version first.
struct OmbrelInstallationSort
{
    bool operator()(const OmbrelInstallation &a, const OmbrelInstallation &b) const;
};

class OmbrelInstallations
{
public:
    // The product family: code 1 to 19, "" where a code names no product. The own row is code
    // Get_TARGET_PROCESSOR() (8) with Get_PRODUCT_GENERIC_NAME().
    static QString productName(int code);
    static constexpr int maxProductCode = 19;
    // The installer key "<owner>/<product>/Installer".
    static QString installerKey(const QString &product);
    // The running IDE's own version text: release, revision and build identifier.
    static QString ownVersionText();

    // Reads the registry from the store (QSettings' default per-user store when null) for one
    // product code (0: every product of the family).
    OmbrelInstallations(int productCode, bool latestOnly, QSettings *store = nullptr);
    virtual ~OmbrelInstallations() = default;

    // Adds the installation when its program file exists; true when it is the running IDE's
    // own registration (own product name and version subkey "2.2").
    bool addInstallation(const QString &product, const QString &versionKey, const QString &programPath);
    void tidy(bool latestOnly, bool ownFound, int productCode);
    // The distinct product names, ascending.
    QStringList installedProducts() const;

    const std::vector<OmbrelInstallation> &list() const { return m_list; }
    int count() const { return int(m_list.size()); }
    bool isEmpty() const { return m_list.empty(); }
    const OmbrelInstallation &at(int i) const { return m_list.at(size_t(i)); }

private:
    void insert(OmbrelInstallation installation);

    std::vector<OmbrelInstallation> m_list;
};

// What the launcher decided for a file named on the command line.
struct LauncherDecision
{
    enum Action {
        Continue, // this process opens the file
        HandOver, // start `installation` with `arguments` and end with status 0
        Choose,   // ask the user among the installations (then finishLauncherChoice)
    };
    Action action = Continue;
    int productCode = 0;
    OmbrelInstallation installation{QString(), {}, QString()};
    QStringList arguments;
};

// The product code a file asks for: 0, unless its last extension is "wzp" and its document
// element carries a decimal "target" attribute.
int launcherProductCode(const QString &file);
// The decision for an existing file before any question; Choose leaves the list to the caller.
LauncherDecision decideLauncher(const QString &file, const OmbrelInstallations &installations);
// The decision once the installation is known (the only one, or the user's choice).
LauncherDecision launchSelection(const QString &file, const OmbrelInstallation &selection);
