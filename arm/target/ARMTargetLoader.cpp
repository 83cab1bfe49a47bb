// The ARM target's project settings and its flash loader: what syncSettingsWithProject reads,
// the loader channel it makes, the load bracket that downloads, verifies, starts and stops the
// loader, and the memory interfaces the target layer uses meanwhile.
#include "arm/target/ARMTargetInterface.h"

#include "arm/target/ARMChannelMemoryInterface.h"
#include "arm/target/ARMCommsChannelMemoryInterface.h"
#include "arm/target/ARMRAMChannelMemoryInterface.h"
#include "arm/target/ARM_NVPROG_RPC_MemoryInterface.h"
#include "arm/target/LoaderProgramFiles.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "toolchain/ARMBuildSystem.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

ARMBuildSystem &armRules()
{
    auto *rules = dynamic_cast<ARMBuildSystem *>(buildSystem);
    if (!rules)
        throw HException("this can't occur");
    return *rules;
}

// The loader parameter as C reads an unsigned number: 0x hexadecimal, a leading 0 octal,
// otherwise decimal, up to the first character that does not belong to it.
unsigned loaderParameterValue(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return unsigned(std::strtoul(bytes.constData(), nullptr, 0));
}

} // namespace

void ARMTargetInterface::dropLoader()
{
    delete m_loaderMemory;
    m_loaderMemory = nullptr;
    if (m_loaderFile) {
        loaderProgramFiles().release(m_loaderFile);
        m_loaderFile = nullptr;
    }
}

void ARMTargetInterface::syncSettingsWithProject(ProjectElement *element, const QString &configurationName)
{
    TargetInterface::syncSettingsWithProject(element, configurationName);
    ARMBuildSystem &rules = armRules();
    const auto value = [&](const PropertyClass *property, bool expanded) { return propertyValue(property, expanded); };
    const auto yes = [&](const PropertyClass *property) { return value(property, true) == QLatin1String("Yes"); };

    // A core type names its architecture, as the build rules take it (the core's wins over the
    // architecture's setting). An architecture written in the project other than the core's is
    // a pair that does not exist: recorded for the targets that must refuse it.
    m_architecture = ARM::stringToArch(value(rules.arm_architecture, false));
    m_coreType = ARM::stringToCoreType(value(rules.arm_core_type, false));
    m_architectureConflict = projectElement ? rules.coreArchitectureConflict(projectElement, configuration) : QString();
    if (m_coreType)
        m_architecture = ARM::getArchOfCoreType(m_coreType);
    // The load offset moves the program's vector table with it.
    m_loadOffset = unsigned(value(rules.debug_load_file_offset, false).toUInt(nullptr, 0));
    setEndian(value(rules.arm_endian, false) == QLatin1String("Little") ? Endian::Little : Endian::Big);

    m_loaderRunning = false;
    dropLoader();

    // The loader's properties come from the selected loader configuration, else the default
    // loader's; the recorded configuration is restored whatever happens below.
    struct Restore {
        QString &configuration;
        QString saved;
        ~Restore() { configuration = saved; }
    } restore{configuration, configuration};
    if (!m_loaderConfiguration.isEmpty()) {
        configuration = m_loaderConfiguration;
    } else {
        const QString defaultLoader = value(rules.arm_target_loader_default_loader, true);
        if (!defaultLoader.isEmpty())
            configuration = defaultLoader;
    }

    m_loaderFilePath = value(rules.arm_target_flash_loader_file_path, true);
    const unsigned loaderBits = CapabilityEraseRange | CapabilityEraseAll | CapabilityLockRange | CapabilityLockAll
        | CapabilityUnlockRange | CapabilityUnlockAll | CapabilityVerifyOnlyWithDownload
        | CapabilityDownloadOnlyAfterErase;
    if (m_loaderFilePath.isEmpty()) {
        setCapability(loaderBits, false);
        setCapability(0x1, true);
        m_resetAfterDownload = false;
        m_loaderResetScript.clear();
    } else {
        const struct {
            const PropertyClass *property;
            unsigned bit;
        } flags[] = {
            {rules.arm_target_loader_can_erase_range, CapabilityEraseRange},
            {rules.arm_target_loader_can_erase_all, CapabilityEraseAll},
            {rules.arm_target_loader_can_lock_range, CapabilityLockRange},
            {rules.arm_target_loader_can_lock_all, CapabilityLockAll},
            {rules.arm_target_loader_can_unlock_range, CapabilityUnlockRange},
            {rules.arm_target_loader_can_unlock_all, CapabilityUnlockAll},
            {rules.arm_target_loader_can_only_verify_with_download, CapabilityVerifyOnlyWithDownload},
            {rules.arm_target_loader_can_only_download_after_erase, CapabilityDownloadOnlyAfterErase},
            {rules.arm_target_loader_can_peek, 0x1},
        };
        for (const auto &flag : flags)
            setCapability(flag.bit, yes(flag.property));

        if (m_loaderFilePath.endsWith(QLatin1String(".exe")) && !QFileInfo::exists(m_loaderFilePath)) {
            const int at = m_loaderFilePath.indexOf(QLatin1String(".exe"));
            m_loaderFilePath.replace(at, 4, QStringLiteral(".elf"));
        }
        m_loaderFile = loaderProgramFiles().get(m_loaderFilePath);
        m_loaderType = value(rules.arm_target_flash_loader_type, false);
        const QString parameter = value(rules.arm_target_loader_parameter, false);
        m_loaderHasParameter = parameter.isEmpty() ? 0 : 1;
        if (m_loaderHasParameter)
            m_loaderParameter = loaderParameterValue(parameter);

        const unsigned timeout = unsigned(loaderTimeout());
        const unsigned eraseAllTimeout = unsigned(loaderEraseAllTimeout());
        if (m_loaderType == QLatin1String("NVPROG RPC Loader"))
            m_loaderMemory = new ARM_NVPROG_RPC_MemoryInterface(m_loaderFile, this, timeout, eraseAllTimeout);
        else if (m_loaderType == QLatin1String("RAM Loader"))
            m_loaderMemory = new ARMRAMChannelMemoryInterface(m_loaderFile, this, timeout, eraseAllTimeout);
        else
            m_loaderMemory = new ARMCommsChannelMemoryInterface(this, m_loaderType.startsWith(QLatin1String("Fast")),
                                                                timeout, eraseAllTimeout);

        m_loaderFirstSection = value(rules.arm_target_loader_first_program_section, false);
        if (!m_loaderFirstSection.isEmpty()) {
            m_loaderLastSection = value(rules.arm_target_loader_last_program_section, false);
            if (m_loaderLastSection.isEmpty())
                m_loaderLastSection = m_loaderFirstSection;
        }
        m_resetAfterDownload = value(rules.arm_target_loader_reset_after_download, false) == QLatin1String("Yes");
        m_loaderResetScript = value(rules.target_loader_reset_script, false);
    }
    m_resetScript = value(rules.target_reset_script, false);
    m_getPartNameScript = value(rules.target_get_partname_script, false);
    m_matchPartNameScript = value(rules.target_match_partname_script, false);
}

QStringList ARMTargetInterface::allMemoryInterfaces()
{
    ARMBuildSystem &rules = armRules();
    QStringList names;
    const QStringList applicable =
        MacroSystem::stringListFromString(propertyValue(rules.arm_target_loader_applicable_loaders, true), false);
    for (const QString &name : applicable) {
        if (!boundProjectElement())
            break;
        if (!rules.settingForExpanded(boundProjectElement(), rules.arm_target_flash_loader_file_path, name).isEmpty())
            names.append(name);
    }
    return names;
}

void ARMTargetInterface::selectMemoryInterface(const QString &name)
{
    m_loaderConfiguration = name;
    syncSettingsWithProject(boundProjectElement(), boundConfiguration());
}

TargetMemoryInterface *ARMTargetInterface::codeMemory()
{
    if (m_loaderMemory && m_loaderRunning)
        return m_loaderMemory;
    return this;
}

void ARMTargetInterface::flushMemoryInterfaces()
{
    codeMemory()->flush();
}

void ARMTargetInterface::clear()
{
    m_addressRanges.clear();
    if (m_loaderMemory || m_loaderFile) {
        dropLoader();
        m_loaderFirstSection.clear();
        m_loaderRunning = false;
    }
}

unsigned ARMTargetInterface::getLoaderSectionSymbolAddress(LoadFileInterface *file, const QString &section,
                                                           const char *suffix)
{
    const QString first = QStringLiteral("__%1_%2__").arg(section, QLatin1String(suffix));
    const QString second = QStringLiteral("__%1_section_%2__").arg(section, QLatin1String(suffix));
    LoaderProgramFiles &files = loaderProgramFiles();
    std::optional<unsigned> value = files.findSymbol(file, first.toUtf8());
    if (!value)
        value = files.findSymbol(file, second.toUtf8());
    if (!value)
        throw HException(QStringLiteral("Cannot find ") + first + QStringLiteral(" symbol in loader."));
    return *value;
}

void ARMTargetInterface::loadBeginInitial()
{
    if (m_loaderFile && !m_loaderMemory)
        throw HException(QStringLiteral("The loader type \"%1\" is not available on this target").arg(m_loaderType));
    if (!m_loaderMemory) {
        beginDebugAccess();
        return;
    }
    // A target stopped at 0 (just reset) is left as it is.
    if (!isStopped() || currentRegisters->getCurrentModeRegister(ARMRegisters::CurrentPC) != 0)
        reset(true, true);
    if (!m_loaderFirstSection.isEmpty()) {
        const unsigned end = getLoaderSectionSymbolAddress(m_loaderFile, m_loaderLastSection, "end");
        const unsigned start = getLoaderSectionSymbolAddress(m_loaderFile, m_loaderFirstSection, "start");
        m_loaderMemory->setCachedRegion(start, end);
    }
    const QByteArray name = m_loaderFilePath.toLocal8Bit();
    downloadLoadFile(m_loaderFile, name.constData(), false, true);
    if (!verifyLoadFile(m_loaderFile, name.constData(), false, false))
        throw HException("Loader verify failed");
    m_loaderMemory->startServer(m_loaderFile->entryPoint(), m_loaderHasParameter, m_loaderParameter, false);
    m_loaderRunning = true;
}

void ARMTargetInterface::loadEndFinal()
{
    if (!m_loaderMemory) {
        // A loader without a channel refused the bracket before opening a debug access.
        if (!m_loaderFile)
            endDebugAccess(0);
        return;
    }
    // The bracket also ends after a loader that failed to start (its download or verify
    // failed): that loader is not running, so it is not asked to terminate, which would only
    // wait for the loader time-out.
    const bool wasRunning = m_loaderRunning;
    m_loaderRunning = false;
    if (wasRunning)
        m_loaderMemory->terminateServer();
    if (m_resetAfterDownload)
        reset(true, false);
    else
        stop();
    m_loaderMemory->flushCachedRegion();
}

bool ARMTargetInterface::executeResetScript(bool forLoader)
{
    if (forLoader && !m_loaderResetScript.isEmpty()) {
        hostCallbacks->message(QStringLiteral("Executing loader reset script ") + m_loaderResetScript);
        return hostCallbacks->executeJavaScript(targetScript() + QLatin1Char('\n') + m_loaderResetScript);
    }
    if (m_resetScript.isEmpty())
        return true;
    return runGroupedScript(forLoader ? QStringLiteral("Preparing target for download")
                                      : QStringLiteral("Preparing target for user application"),
                            QStringLiteral("Executing reset script ") + m_resetScript,
                            targetScript() + QLatin1Char('\n') + m_resetScript);
}
