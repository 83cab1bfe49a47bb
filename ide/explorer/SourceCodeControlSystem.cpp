#include "ide/explorer/SourceCodeControlSystem.h"

#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/XMLDocument.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

SourceCodeControlSystem *sourceCodeControlSystem = nullptr;
SourceCodeControlSystemProviderInterface *sccsif = nullptr;

namespace {

const QString kProviderKey = QStringLiteral("Environment/Source Code Control/Provider");

// The most a client may be handed on its standard input (a password, a commit message).
constexpr qsizetype kMaxInput = 64 * 1024;

QString attribute(const XMLElement *e, const char *name)
{
    const char *v = e->attribute(name);
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

void splitSourceControlOutput(QByteArray &bytes, SourceCodeControlSystemProviderInterfaceHelpers::StringList &lines)
{
    if (bytes.isEmpty())
        return;
    // One spare byte so that a last line without a line end is terminated too.
    bytes.append('\0');
    char *data = bytes.data();
    const qsizetype n = bytes.size() - 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            const bool crlf = data[i] == '\r' && i + 1 < n && data[i + 1] == '\n';
            data[i] = '\0';
            lines.push_back(data + start);
            if (crlf)
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.push_back(data + start);
}

SourceCodeControlSystem::SourceCodeControlSystem()
{
    sccsif = nullptr;
}

SourceCodeControlSystem::~SourceCodeControlSystem()
{
    disable();
}

void SourceCodeControlSystem::createEnvironmentEntries(const QString &listPath)
{
    const QString path = listPath.isEmpty() ? QTx::rootDirectory() + QStringLiteral("/bin/scproviders.xml") : listPath;
    QStringList names;
    XMLDocument document(false);
    if (QFileInfo::exists(path) && document.load(QFile::encodeName(path).constData()) && document.rootElement()) {
        for (const XMLElement *e = document.rootElement()->firstChildElement(); e; e = e->nextSiblingElement()) {
            auto entry = std::make_unique<SourceCodeControlProviderEntry>();
            entry->name = attribute(e, "name");
            entry->dll = attribute(e, "dll");
            entry->repositoryName = attribute(e, "repositoryname");
            entry->browse = attribute(e, "browse");
            for (const XMLElement *o = e->firstChildElement(); o; o = o->nextSiblingElement()) {
                auto cls = std::make_unique<PropertyClass>(o);
                auto value = std::make_unique<EnvironmentPropertyValue>(cls.get(), EnvironmentPropertyValue::ProductScope);
                EnvironmentSettings::registerProperty(QStringLiteral("Source Control"), value.get());
                entry->options.append(value.get());
                m_classes.push_back(std::move(cls));
                m_values.push_back(std::move(value));
            }
            names.append(entry->name);
            m_providers.push_back(std::move(entry));
        }
    }
    if (environment && environment->sourceCodeControlProvider)
        environment->sourceCodeControlProvider->propertyClass()->setEnumerates(names);
    m_provider = nullptr;
}

void SourceCodeControlSystem::enable(const QString &name)
{
    QString chosen = name;
    if (chosen.isNull() && environment && environment->sourceCodeControlProvider)
        chosen = environment->sourceCodeControlProvider->propertyValue();
    const SourceCodeControlProviderEntry *entry = nullptr;
    for (const auto &e : m_providers) {
        if (e->name == chosen) {
            entry = e.get();
            break;
        }
    }
    if (!entry)
        return;

    QString dll = entry->dll;
    if (macroSystem)
        dll = macroSystem->replaceMacros({}, dll, false, true);
    const QString dir = m_libraryDirectory.isEmpty() ? QTx::rootDirectory() + QStringLiteral("/bin") : m_libraryDirectory;
    const QString libraryPath = dir + QLatin1Char('/') + dll;
    m_library = QTx::loadDLL(QFile::encodeName(libraryPath).constData());
    if (!m_library) {
        if (const char *error = QTx::getloadDLLerror())
            throw HException(QString::fromLocal8Bit(error));
        return;
    }
    auto allocate = reinterpret_cast<AllocateSourceCodeControlSystemInterfaceFunction>(
        QTx::getDLLAddress(m_library, "AllocateSourceCodeControlSystemInterface"));
    if (!allocate)
        return;
    sccsif = allocate();
    if (!sccsif)
        return;
    sccsif->init(this);
    for (EnvironmentPropertyValue *option : std::as_const(entry->options))
        sccsif->setOption(option->propertyClass()->saveName().toUtf8().constData(),
                          option->propertyValue().toUtf8().constData());
    m_provider = entry;
}

void SourceCodeControlSystem::disable()
{
    if (sccsif) {
        if (m_library) {
            auto release = reinterpret_cast<ReleaseSourceCodeControlSystemInterfaceFunction>(
                QTx::getDLLAddress(m_library, "ReleaseSourceCodeControlSystemInterface"));
            if (release)
                release(sccsif);
            QTx::unloadDLL(m_library);
            m_library = nullptr;
        }
        sccsif = nullptr;
    }
    m_provider = nullptr;
}

void SourceCodeControlSystem::environmentSettingChanged(const QString &key)
{
    if (!m_provider || !sccsif)
        return;
    for (EnvironmentPropertyValue *option : std::as_const(m_provider->options)) {
        if (option->propertyClass()->saveName() == key)
            sccsif->setOption(key.toUtf8().constData(), option->propertyValue().toUtf8().constData());
    }
}

int SourceCodeControlSystem::runCommand(StringList arguments, const char *directory, StringList &output,
                                        StringList &errors, const char *input)
{
    // The lines handed out by the previous command end here.
    m_stdout.clear();
    m_stderr.clear();
    if (arguments.empty() || !arguments.front())
        return -1;

    QStringList args;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        args.append(QString::fromLocal8Bit(arguments[i] ? arguments[i] : ""));
    QProcess process;
    process.setProgram(QString::fromLocal8Bit(arguments.front()));
    process.setArguments(args);
    if (directory && *directory) {
        const QString dir = QString::fromLocal8Bit(directory);
        if (QFileInfo(dir).isDir())
            process.setWorkingDirectory(dir);
    }
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return -1;
    if (input) {
        QByteArray text(input);
        if (text.size() > kMaxInput)
            text.truncate(kMaxInput);
        process.write(text);
    }
    process.closeWriteChannel();
    process.waitForFinished(-1);
    m_stdout = process.readAllStandardOutput();
    m_stderr = process.readAllStandardError();
    splitSourceControlOutput(m_stdout, output);
    splitSourceControlOutput(m_stderr, errors);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return static_cast<signed char>(process.exitCode() & 0xff);
}
