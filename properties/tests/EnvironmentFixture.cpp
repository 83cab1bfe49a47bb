/*
 * Gives each test a settings object whose stores live in a temporary directory. SetUp redirects
 * the user directory, parses the GUI definition into a catalogue and then builds the settings;
 * TearDown undoes this, settings first. The global environment pointer follows the settings
 * member, so code that reads the global sees the test's own object. The XML reader reports
 * problems as test failures and still returns the entries collected so far.
 */
#include "EnvironmentFixture.h"

#include "foundation/Release.h"
#include "foundation/UserData.h"

#include <QFile>
#include <QXmlStreamReader>

namespace dravo::test {

QHash<QString, QString> readMessageCatalogue(const QString &path)
{
    QHash<QString, QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    bool inScheme = false;
    bool schemeDone = false;
    QString item;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!inScheme && !schemeDone && xml.name() == u"messagescheme") {
                inScheme = true;
            } else if (inScheme && item.isNull() && xml.name() == u"item") {
                item = xml.attributes().value(QLatin1String("name")).toString();
            } else if (inScheme && !item.isNull()) {
                const QString key = item + QLatin1Char('.') + xml.name().toString();
                // This reads past the child's end tag, so the end-element branch below never sees
                // it.
                const QString text = xml.readElementText();
                // A repeated key replaces the earlier text.
                entries.insert(key, text.isEmpty() ? QString() : text);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"item")
                item = QString();
            else if (xml.name() == u"messagescheme" && inScheme) {
                inScheme = false;
                schemeDone = true;
            }
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << path.toStdString() << ":" << xml.lineNumber() << ": "
                      << xml.errorString().toStdString();
    return entries;
}

QString guiDefinitionPath()
{
    return QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml");
}

void EnvironmentTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
    m_environment.emplace();
    m_environment->set("DRAVOWORKS_ROOT_USER_DIR", home.path().toLocal8Bit().constData());
    setRootUserDataDir(home.path()); // the directory is cached once found
    // The catalogue has to be installed before makeSettings, since catalogue-defined settings take
    // their texts from it.
    catalogue = std::make_unique<FakeCatalogue>(readMessageCatalogue(guiDefinitionPath()));
    makeSettings();
}

void EnvironmentTest::TearDown()
{
    dropSettings();
    catalogue.reset();
    m_environment.reset();
    setRootUserDataDir(QString());
}

void EnvironmentTest::makeSettings()
{
    // The old object goes first, so two settings objects never overlap on the same stores.
    dropSettings();
    settings = std::make_unique<EnvironmentSettings>();
    // The global is set before createEntries, so it is already valid while the entries are made.
    environment = settings.get();
    settings->createEntries();
}

void EnvironmentTest::dropSettings()
{
    settings.reset();
    environment = nullptr;
}

QString EnvironmentTest::rootStorePath() const
{
    return home.path() + QStringLiteral("/settings.xml");
}

QString EnvironmentTest::productStorePath() const
{
    return home.path() + QLatin1Char('/') + QString::fromUtf8(Get_PRODUCT_GENERIC_NAME())
           + QStringLiteral("/settings.xml");
}

QString EnvironmentTest::entry(int scope, const QString &key) const
{
    // The marker tells a missing entry from one stored with an empty text.
    return settings->getSettings(scope)->readEntry(key, QStringLiteral("<absent>"));
}

} // namespace dravo::test
