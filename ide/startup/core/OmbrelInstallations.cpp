/*
 * Builds a sorted list of installed products from the installer's settings store and decides from
 * it which program opens a file. The constructor reads the registrations, addInstallation drops
 * those whose program is gone, and tidy trims the list and adds the running IDE where its own
 * registration was not found. decideLauncher then continues, asks for a choice or passes the
 * single candidate to launchSelection, which also serves the user's choice. The order kept by
 * insert, product name and then newest first, is what tidy relies on.
 */
#include "ide/startup/core/OmbrelInstallations.h"

#include "foundation/QTxHost.h"
#include "foundation/QTxProcess.h"
#include "foundation/Release.h"
#include "foundation/XMLDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

// The build identifier of this release ("date and daily sequence.source revision").
constexpr const char *kBuildIdentifier = "2012022100.14129";

// Gives 0 and not -1, so a malformed part still counts as defined when compare looks at it.
int numberOf(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

void OmbrelInstallationVersion::getVersionNumbers(const QString &text, int &major, int &minor, int &revision,
                                                  QString &build, int &sourceRevision)
{
    // Everything is reset first, so parts missing from the text stay undefined.
    // "2.2.0.2012022100.14129" gives major 2, minor 2, revision 0, build "2012022100" and source
    // revision 14129; parts after the fifth are ignored.
    major = minor = revision = sourceRevision = -1;
    build = QString();
    const QStringList parts = text.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() > 0)
        major = numberOf(parts.at(0));
    if (parts.size() > 1)
        minor = numberOf(parts.at(1));
    if (parts.size() > 2)
        revision = numberOf(parts.at(2));
    if (parts.size() > 3)
        build = parts.at(3);
    if (parts.size() > 4)
        sourceRevision = numberOf(parts.at(4));
}

void OmbrelInstallationVersion::setVersion(const QString &text)
{
    getVersionNumbers(text, m_major, m_minor, m_revision, m_build, m_sourceRevision);
}

void OmbrelInstallationVersion::setVersion(int major, int minor, int revision, const QString &build,
                                           int sourceRevision)
{
    m_major = major;
    m_minor = minor;
    m_revision = revision;
    m_build = build;
    m_sourceRevision = sourceRevision;
}

QString OmbrelInstallationVersion::toString() const
{
    return QStringLiteral("%1.%2").arg(m_major).arg(m_minor);
}

int OmbrelInstallationVersion::compare(const OmbrelInstallationVersion &o) const
{
    // Majors are compared even when one is undefined, so a version without a major (-1) ranks
    // below every numbered one.
    if (m_major != o.m_major)
        return m_major - o.m_major;
    if (m_minor == -1 || o.m_minor == -1)
        return 0;
    if (m_minor != o.m_minor)
        return m_minor - o.m_minor;
    // 2.2.1 against 2.2 ends here with 0, while 2.2.1 against 2.1.5 was already settled by the
    // minors with 1.
    if (m_revision == -1 || o.m_revision == -1)
        return 0;
    if (m_revision != o.m_revision)
        return m_revision - o.m_revision;
    if (m_sourceRevision != -1 && o.m_sourceRevision != -1)
        return m_sourceRevision - o.m_sourceRevision;
    return 0;
}

void OmbrelInstallation::start(const QStringList &arguments) const
{
    QStringList command{programPath};
    command += arguments;
    QTx::spawnProcess(command, false, QString(), false, nullptr, nullptr);
}

bool OmbrelInstallationSort::operator()(const OmbrelInstallation &a, const OmbrelInstallation &b) const
{
    if (a.productName != b.productName)
        return a.productName < b.productName;
    // Greater-than puts the newest version first, which lets tidy find the latest of a product by
    // taking its first row.
    return a.version > b.version;
}

QString OmbrelInstallations::productName(int code)
{
    // Tested before the switch, so the running product's code gives its own name whatever the
    // cases below say.
    if (code == int(Get_TARGET_PROCESSOR()))
        return QString::fromLatin1(Get_PRODUCT_GENERIC_NAME());
    // The family's other products; most codes are unused.
    switch (code) {
    case 3:
        return QStringLiteral("DravoWorks for 8051");
    case 12:
        return QStringLiteral("DravoWorks for RISC-V");
    default:
        return QString();
    }
}

QString OmbrelInstallations::installerKey(const QString &product)
{
    return QString::fromLatin1(Get_OWNER()) + QLatin1Char('/') + product + QStringLiteral("/Installer");
}

QString OmbrelInstallations::ownVersionText()
{
    return QString::fromLatin1(Get_SOFTWARE_RELEASE()) + QLatin1Char('.') +
           QString::number(Get_RELEASE_REVISION_NUMBER()) + QLatin1Char('.') + QLatin1String(kBuildIdentifier);
}

OmbrelInstallations::OmbrelInstallations(int productCode, bool latestOnly, QSettings *store)
{
    // Owns the default store until the constructor ends. A store passed in stays the caller's, and
    // neither is kept afterwards.
    std::unique_ptr<QSettings> own;
    if (!store) {
        own = std::make_unique<QSettings>(QTx::userSettingsFile(), QSettings::IniFormat);
        store = own.get();
    }
    QStringList products;
    if (productCode != 0) {
        const QString name = productName(productCode);
        // A code without a product leaves the list of products empty, so nothing is read from the
        // store and only tidy can still add a row.
        if (!name.isEmpty())
            products << name;
    } else {
        for (int code = 1; code <= maxProductCode; ++code)
            if (!productName(code).isEmpty())
                products << productName(code);
    }
    bool ownFound = false;
    for (const QString &product : std::as_const(products)) {
        // Keys inside the loop are relative to this group, and the child groups are the version
        // subkeys. Without the matching endGroup the next product's key would be looked up beneath
        // this one.
        store->beginGroup(installerKey(product));
        const QStringList versions = store->childGroups();
        for (const QString &version : versions) {
            const QString dir = store->value(version + QStringLiteral("/DestDir")).toString();
            if (addInstallation(product, version, dir + QStringLiteral("/bin/dravoombrel")))
                ownFound = true;
        }
        store->endGroup();
    }
    tidy(latestOnly, ownFound, productCode);
}

bool OmbrelInstallations::addInstallation(const QString &product, const QString &versionKey,
                                          const QString &programPath)
{
    const QFileInfo program(programPath);
    // A registration whose program file is gone is not listed and does not count as the IDE's own,
    // so tidy may still add the running program.
    if (!program.exists() || !program.isFile())
        return false;
    // Goes up two levels: /opt/x/bin/dravoombrel gives /opt/x/bin, then /opt/x.
    const QString installationDir = QFileInfo(program.absolutePath()).absolutePath();
    OmbrelInstallation installation(product, OmbrelInstallationVersion(versionKey), programPath);
    QFile versionFile(installationDir + QStringLiteral("/bin/version.txt"));
    if (versionFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Only the first line counts; a longer one is not a version text.
        const QString first = QString::fromUtf8(versionFile.readLine(256)).trimmed();
        if (!first.isEmpty())
            installation.version.setVersion(first);
    }
    insert(std::move(installation));
    // The subkey is tested and not the version read from version.txt, so the IDE recognises its
    // registration even when that file names a revision.
    return product == QLatin1String(Get_PRODUCT_GENERIC_NAME()) &&
           versionKey == QLatin1String(Get_RELEASE_MAJOR_STRING()) + QLatin1String(Get_RELEASE_MINOR_STRING());
}

void OmbrelInstallations::insert(OmbrelInstallation installation)
{
    // The search needs a list already in order, so every addition has to come through here. A
    // version equal to one in the list goes in front of it.
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), installation, OmbrelInstallationSort());
    m_list.insert(at, std::move(installation));
}

void OmbrelInstallations::tidy(bool latestOnly, bool ownFound, int productCode)
{
    if (latestOnly) {
        // Rows of one product are adjacent, so comparing with the last kept row is enough: A 2.2,
        // A 2.1, B 1.0 becomes A 2.2, B 1.0.
        std::vector<OmbrelInstallation> kept;
        for (const OmbrelInstallation &i : m_list)
            if (kept.empty() || kept.back().productName != i.productName)
                kept.push_back(i);
        m_list = std::move(kept);
    }
    if (ownFound)
        return;
    // A search for another product must not offer the running IDE. Only the low eight bits of the
    // two codes are compared.
    if (productCode != 0 && quint8(productCode) != quint8(Get_TARGET_PROCESSOR()))
        return;
    // Added after the trimming above, so the running IDE stays on offer even beside a newer
    // registered version of the same product.
    insert(OmbrelInstallation(QString::fromLatin1(Get_PRODUCT_GENERIC_NAME()),
                              OmbrelInstallationVersion(ownVersionText()), QTx::appPath()));
}

QStringList OmbrelInstallations::installedProducts() const
{
    QStringList names;
    for (const OmbrelInstallation &i : m_list)
        if (!names.contains(i.productName))
            names << i.productName;
    names.sort();
    return names;
}

int launcherProductCode(const QString &file)
{
    // The comparison is case-sensitive, so "a.WZP" gives 0. The OmbrelInstallations constructor
    // takes 0 as a request for all products, which makes it the fallback for every failure here.
    if (QFileInfo(file).suffix() != QLatin1String("wzp"))
        return 0;
    QXMLDocument document;
    if (!document.load(file))
        return 0;
    const XMLElement *root = document.rootElement();
    const char *target = root ? root->attribute("target") : nullptr;
    if (!target)
        return 0;
    bool ok = false;
    const int code = QString::fromUtf8(target).trimmed().toInt(&ok, 10);
    return ok ? code : 0;
}

LauncherDecision decideLauncher(const QString &file, const OmbrelInstallations &installations)
{
    LauncherDecision d;
    if (installations.isEmpty())
        return d;
    // A single candidate needs no question, but it may still be another installation, so
    // launchSelection decides between continuing and handing over.
    if (installations.count() == 1)
        return launchSelection(file, installations.at(0));
    d.action = LauncherDecision::Choose;
    return d;
}

LauncherDecision launchSelection(const QString &file, const OmbrelInstallation &selection)
{
    LauncherDecision d;
    const QString ownRelease = QLatin1String(Get_RELEASE_MAJOR_STRING()) + QLatin1String(Get_RELEASE_MINOR_STRING());
    // toString leaves out the revision, so with own release 2.2 a selected 2.2.1 of the same
    // product is also opened by this process. The untouched decision means Continue.
    if (selection.productName == QLatin1String(Get_PRODUCT_GENERIC_NAME()) &&
        selection.version.toString() == ownRelease)
        return d;
    d.action = LauncherDecision::HandOver;
    d.installation = selection;
    d.arguments << QFileInfo(file).absoluteFilePath();
    // Releases after 2.1 (and 2.1 with a revision) know the option that stops their own launcher.
    const OmbrelInstallationVersion v21(2, 1, -1, QString(), -1);
    // v21 has no revision, so any 2.1.x compares equal to it and the revision must be tested
    // separately. 2.2 and 2.1.3 get the option; 2.1 and 2.0 do not.
    if (selection.version > v21 || (selection.version == v21 && selection.version.revisionNumber() != -1))
        d.arguments << QStringLiteral("-disable-launcher");
    return d;
}
