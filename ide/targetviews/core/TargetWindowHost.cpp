#include "ide/targetviews/core/TargetWindowHost.h"

#include "expr/loadfile/LoadFileFactory.h"
#include "expr/loadfile/ProjectLoadFileList.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/Seams.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"

#include <cstdio>

namespace {

// The load-file list of a program without a main window: nobody to ask for a load address.
class StandaloneLoadFileList : public ProjectLoadFileList
{
public:
    bool getLoadAddress(uint32_t &) override { return false; }
};

StandaloneLoadFileList &loadFileList()
{
    static StandaloneLoadFileList list;
    return list;
}

StandaloneTargetWindowHost standaloneHost;
TargetWindowHost *installedHost = nullptr;

} // namespace

TargetInterfaceFactory *TargetWindowHost::targetFactory()
{
    static TargetInterfaceFactory none;
    return &none;
}

TargetInterfaceFactory *StandaloneTargetWindowHost::targetFactory()
{
    return m_factory ? m_factory : TargetWindowHost::targetFactory();
}

QString TargetWindowHost::buildOutput(ProjectElement *, const QString &)
{
    return QString();
}

LoadFileInterface *TargetWindowHost::createLoadFile(const QString &path, const char *type, ProjectElement *element,
                                                    const QString &configuration)
{
    return loadFileList().createLoadFile(Path(path), type, element, configuration);
}

LoadFileInterface *TargetWindowHost::getLoadFile(const QString &path, const char *type, ProjectElement *element,
                                                 const QString &configuration)
{
    return loadFileList().getLoadFile(Path(path), type, element, configuration);
}

void TargetWindowHost::destroyLoadFile(LoadFileInterface *loadFile)
{
    LoadFileFactory::instance()->destroy(loadFile);
}

void TargetWindowHost::downloadLoadFile(TargetInterface *target, LoadFileInterface *loadFile, const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    target->downloadLoadFile(loadFile, name.constData(), false, false);
    // The reset before the download read the vectors of the memory as it was; the one after it
    // puts the core at the downloaded program's reset vector, as the command-line loader does.
    target->reset(false, false);
}

bool TargetWindowHost::verifyLoadFile(TargetInterface *target, LoadFileInterface *loadFile, const QString &path,
                                      bool patched, bool differential)
{
    const QByteArray name = path.toLocal8Bit();
    return target->verifyLoadFile(loadFile, name.constData(), patched, differential);
}

void TargetWindowHost::setDeviceType(TargetJTAGInterface::DeviceType, unsigned, unsigned, unsigned, unsigned) {}

QString TargetWindowHost::debugSymbolsFileExtensionFilter() const
{
    return QStringLiteral("*.elf *.exe");
}

void TargetWindowHost::setProperties(const QString &, PropertyValueList *list, const QString &, PropertyOperations *)
{
    delete list;
}

void TargetWindowHost::clearProperties(const QString &) {}

void TargetWindowHost::reportError(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void StandaloneTargetWindowHost::setProperties(const QString &key, PropertyValueList *list, const QString &title,
                                               PropertyOperations *)
{
    m_properties.reset(list);
    shownPropertiesKey = key;
    shownPropertiesTitle = title;
}

void StandaloneTargetWindowHost::clearProperties(const QString &key)
{
    if (key == shownPropertiesKey) {
        m_properties.reset();
        shownPropertiesKey.clear();
    }
}

bool StandaloneTargetWindowHost::connectTargetInterface(TargetInterface *target, bool interactive,
                                                        ProjectElement *element, const QString &configuration)
{
    if (m_target) {
        TargetInterface *old = m_target;
        disconnecting(old);
        m_target = nullptr;
        if (old->isConnected())
            old->disconnect();
    }
    if (!target)
        return true;
    m_target = target;
    try {
        target->syncSettingsWithProject(element, configuration);
        target->connect(target->getSelectedConnection(), true);
    } catch (const HException &e) {
        m_target = nullptr;
        if (!interactive)
            throw;
        connectionFailed(e.message());
        return false;
    }
    return true;
}

TargetWindowHost *targetWindowHost()
{
    return installedHost ? installedHost : &standaloneHost;
}

void setTargetWindowHost(TargetWindowHost *host)
{
    installedHost = host;
}

bool targetWindowHostInstalled()
{
    return installedHost != nullptr;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setTargetWindowHost", "target side hosts", "the targets window connects nothing",
           [] { return targetWindowHostInstalled(); });
