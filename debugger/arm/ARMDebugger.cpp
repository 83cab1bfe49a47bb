// The ARM debugger's session and run control: construction, the project settings, starting,
// running, stopping and the poll that decides why the program stopped.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/ARMTargetInterface.h"
#include "buildsystem/BuildSystem.h"
#include "debugger/arm/ARMDwarfExpressionEvaluator.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/arm/ARMSymbolEvaluator.h"
#include "debugger/arm/SemihostingExit.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "foundation/Release.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "toolchain/ARMBuildSystem.h"

ARMDebugger::ARMDebugger(DebuggerHelperFunctions *callbacks)
    : SymbolicDebuggerInterface(callbacks), m_evaluator(std::make_unique<ARMSymbolEvaluator>(this)),
      m_dwarfEvaluator(std::make_unique<ARMDwarfExpressionEvaluator>(this))
{
    m_armExceptions = {{"Reset", false}, {"Undef", true}, {"SWI", false}, {"P_Abort", true},
                       {"D_Abort", true}, {"IRQ", false}, {"FIQ", false}};
    m_v7mExceptions = {{"Reset", false},
                       {"MemManage", true},
                       {"UsageFault_Coprocessor", true},
                       {"UsageFault_CheckingError", true},
                       {"UsageFault_StateError", true},
                       {"BusFault", true},
                       {"ExceptionEntryReturnFault", true},
                       {"HardFault", true}};
}

ARMDebugger::~ARMDebugger()
{
    m_frames.clear();
    m_dwarfEvaluator.reset();
    for (auto &entry : m_objectFileInterfaces)
        delete entry.second;
    for (ElfDwarfFile *file : m_files)
        elfDwarfFiles.release(file);
}

void ARMDebugger::setTargetInterface(TargetInterface *target)
{
    m_target = target;
    m_armTarget = dynamic_cast<ARMTargetInterface *>(target);
    m_simulatorTarget = dynamic_cast<ARMSimulatorTargetInterface *>(target) != nullptr;
}

void ARMDebugger::syncSettingsWithProject(ProjectElement *element, const QString &configuration)
{
    auto *rules = dynamic_cast<ARMBuildSystem *>(buildSystem);
    if (rules && projectSystem && element) {
        const auto value = [&](const PropertyClass *property) {
            return property ? projectSystem->settingFor(element, property, configuration, nullptr) : QString();
        };
        m_evaluator->fpaDoubles = value(rules->arm_fp_format) == QLatin1String("Software FPA");
        m_dwarfEvaluator->fpaDoubles = m_evaluator->fpaDoubles;
        m_architecture = ARM::stringToArch(value(rules->arm_architecture));
        m_coreType = ARM::stringToCoreType(value(rules->arm_core_type));
        // A core type names its architecture, as the build rules and the targets take it.
        if (m_coreType)
            m_architecture = ARM::getArchOfCoreType(m_coreType);
    }
    // The ARM environment's choice of transport; a program's own symbols may replace it.
    QString choice = QStringLiteral("None");
    if (PropertyValue *setting = EnvironmentSettings::findProperty(QStringLiteral("ARM/Debug/Default debugIO Implementation")))
        choice = setting->toString().isEmpty() ? choice : setting->toString();
    if (choice == QLatin1String("None"))
        m_debugIOTransport = NoDebugIO;
    else if (choice == QLatin1String("Breakpoint"))
        m_debugIOTransport = BreakpointDebugIO;
    else if (choice == QLatin1String("DCC"))
        m_debugIOTransport = DCCDebugIO;
}

bool ARMDebugger::start(const QString &startPoint, bool stopAtStart)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    unsigned address = 0xFFFFFFFF;
    if (startPoint.startsWith(QLatin1String("0x"))) {
        bool ok = false;
        address = startPoint.mid(2).toUInt(&ok, 16);
        if (!ok)
            address = 0;
    } else if (!m_files.empty() && m_files.front()->elfFile) {
        if (ElfSymbol *symbol = m_files.front()->elfFile->findSymbol(startPoint.toUtf8().constData()))
            address = symbol->entry->st_value; // the raw value keeps the Thumb bit
    }
    ARMRegisters *registers = target->registers2();
    if (address == 0xFFFFFFFF) {
        if (ARMRegisters::m_ARMnotCM3) {
            address = 0;
        } else {
            // The program's vector table lies at its load offset.
            const unsigned table = target->vectorTableAddress();
            target->requireUsableVectorTable(false);
            registers->setCurrentModeRegister(ARMRegisters::CurrentSP, target->peekUint32(table));
            address = target->peekUint32(table + 4);
            if (!(address & 1))
                target->enterWithThumbBitClear(address);
        }
    }
    m_stepMode = 0;
    if (address & 1) {
        registers->setThumbState(true);
        registers->setPC(address & ~1u);
    } else {
        registers->setPC(address);
    }
    if (stopAtStart)
        return onStopped();
    if (target->breakpointIsSet(registers->getPC(), true))
        return onStopped();
    go();
    return false;
}

void ARMDebugger::go()
{
    m_stopRequested = false;
    go2(true);
}

void ARMDebugger::go2(bool computeStepPaths)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    m_conditionStopPending = false;
    m_removedSinceGo.clear();
    if (computeStepPaths && m_stepMode != 0) {
        try {
            planStepLeg();
        } catch (const DebuggerBreakpointFailure &) {
            m_stepMode = 0;
            target->clearTemporaryBreakpoints();
            throw;
        }
    }
    // A plain run carries the exit catch again where its unit was lent to a step or a
    // breakpoint and is free now (a failure leaves it waiting: the run goes on without it).
    if (m_stepMode == 0 && m_stepOutAddress == 0xFFFFFFFF && m_swiExitCatchWanted && !m_swiExitCatch) {
        try {
            QString shortage;
            if (!plantSWIExitCatch(&shortage) && !shortage.isEmpty())
                warnExitNotCaught(shortage);
        } catch (const HException &) {
        }
    }
    target->go();
}

void ARMDebugger::stop()
{
    m_stopRequested = true;
    m_stepMode = 0;
    m_stepOutAddress = 0xFFFFFFFF;
    if (ARMTargetInterface *target = armTarget())
        target->stop();
}

void ARMDebugger::attach()
{
    if (ARMTargetInterface *target = armTarget())
        target->applyBreakpoints();
}

bool ARMDebugger::isStopped()
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    bool stopped = false;
    bool dataReady = false;
    target->poll(stopped, dataReady);
    if (stopped)
        return onStopped();
    if (m_debugIOTransport == DCCDebugIO && dataReady) {
        pollDCCDebugIO();
    } else if (m_debugIOTransport == MemoryPollDebugIO && startupComplete) {
        pollMemoryDebugIO();
    }
    return false;
}

bool ARMDebugger::onStopped()
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    ARMRegisters *registers = target->registers2();
    unsigned pc = registers->getPC();

    if (isDebugIOWaitStop(pc)) {
        // The program has just posted a request: serve it and let the program go on, as the
        // breakpoint transport does below.
        unsigned code = 0;
        if (startupComplete)
            serveMemoryPollRequest(&code);
        m_pollsSinceRequest = 0;
        if (code == 46)
            return false;
        if (code != 42) {
            go2(false);
            return false;
        }
        m_stepMode = 0;
    }
    if (m_debugIOTransport == BreakpointDebugIO && !m_stopRequested) {
        const bool thumb = registers->inThumbState();
        bool request = false;
        try {
            if (thumb) {
                const unsigned half = target->peekUint16(pc);
                request = half == 0xBE09 || half == 0xDFFE;
            } else {
                const unsigned word = target->peekUint32(pc);
                request = word == 0xE1200079 || word == 0xDFFEDFFE;
            }
        } catch (const HException &) {
            request = false;
        }
        if (request) {
            pc += thumb ? 2 : 4;
            registers->setPC(pc);
            const unsigned code = registers->getRegister(ARMRegisters::r0);
            handleDebugIO(code, registers->getRegister(ARMRegisters::r1));
            switch (code & ~0x80u) {
            case 42:
                m_stepMode = 0;
                break;
            case 46:
                return false;
            default:
                go2(false);
                return false;
            }
        }
    }

    if (isSWIExitCatchOnlyStop(pc)) {
        go2(false);
        return false;
    }
    if (!m_stopRequested && m_stepMode == 0 && m_stepOutAddress == 0xFFFFFFFF && target->matchedBreakpoints().empty()
        && m_removedSinceGo.count(pc)) {
        // The core stopped at a breakpoint that was taken out before this poll saw the stop
        // (while the program ran, a row deleted, a condition typed again): nobody's stop.
        bool another = false; // a breakpoint there now (a step's, one made since): its stop
        for (ARMBreakpoint *b : target->allBreakpoints())
            another = another || b->isInRange(pc);
        if (!another) {
            go2(false);
            return false;
        }
    }
    if (!m_conditions.empty()) {
        const std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> conditional = conditionalStop(pc);
        if (!conditional.empty() && m_conditionsElsewhere) {
            // The evaluating thread decides; settleConditionStop ends the stop.
            m_conditionStopPending = true;
            m_conditionStopPc = pc;
            return true;
        }
        if (!conditional.empty() && conditionsDecline(conditional)) {
            go2(false);
            return false;
        }
    }
    return finishStop(pc);
}

bool ARMDebugger::conditionsDeclineStop()
{
    ARMTargetInterface *target = armTarget();
    if (!m_conditionStopPending || !target || m_stopRequested)
        return false;
    // Every breakpoint the program stopped at was taken out while the stop waited for this
    // decision (a condition typed again, the row deleted): the stop was none of the user's
    // breakpoints', and the program goes on as when the condition is false.
    // One set again at the same place since (the condition typed again) judges it by its own.
    if (target->matchedBreakpoints().empty()) {
        bool again = false;
        if (m_removedSinceGo.count(m_conditionStopPc))
            for (ARMBreakpoint *b : target->allBreakpoints())
                again = again || (b->isInRange(m_conditionStopPc) && (b->m_flags & ARMTargetInterface::BreakExecution));
        if (!again)
            return true;
    }
    const std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> conditional =
        conditionalStop(m_conditionStopPc);
    return !conditional.empty() && conditionsDecline(conditional);
}

bool ARMDebugger::settleConditionStop(bool declined)
{
    if (!m_conditionStopPending)
        return true;
    m_conditionStopPending = false;
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    // A stop asked for meanwhile stands whatever the conditions said.
    if (declined && !m_stopRequested) {
        go2(false);
        return false;
    }
    return finishStop(m_conditionStopPc);
}

bool ARMDebugger::finishStop(unsigned pc)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    ARMRegisters *registers = target->registers2();

    // The matched set holds the breakpoints that are not temporary; a temporary one (-break)
    // at the stop's address made the stop too. Another breakpoint there (an inlined function's
    // own, a line's) keeps the inlined frames, as gdb keeps them for a breakpoint in the
    // inlined function.
    m_functionStopPc = 0xFFFFFFFF;
    bool otherBreakpoint = false;
    for (ARMBreakpoint *b : target->matchedBreakpoints()) {
        if (!b->isInRange(pc))
            continue;
        if (b->functionStop)
            m_functionStopPc = pc;
        else
            otherBreakpoint = true;
    }
    for (ARMBreakpoint *b : target->allBreakpoints())
        if (b->isTemporary() && b->functionStop && b->isInRange(pc))
            m_functionStopPc = pc;
    if (otherBreakpoint)
        m_functionStopPc = 0xFFFFFFFF;
    // A breakpoint held until hit goes at the stop at its place, with its other locations, and
    // that stop ends a step under way; elsewhere it stays.
    std::vector<ARMBreakpoint *> held;
    for (ARMBreakpoint *b : target->allBreakpoints())
        if (b->heldUntilHit && b->isInRange(pc))
            held.push_back(b);
    for (ARMBreakpoint *b : held) {
        if (!target->allBreakpoints().count(b))
            continue; // gone with another location of its request
        while (b->newer)
            b = b->newer;
        clearBreakpoint(b);
    }
    if (!held.empty()) {
        m_stepMode = 0;
        m_stepOutAddress = 0xFFFFFFFF;
    }
    target->clearTemporaryBreakpoints();
    if (m_stepOutAddress != 0xFFFFFFFF) {
        // A deeper call of the same function returning to the same place is not the return.
        const bool deeper = pc == m_stepOutAddress && target->matchedBreakpoints().empty() && !m_stopRequested
                            && registers->getCurrentModeRegister(ARMRegisters::CurrentSP) < m_stepOutStackPointer;
        if (deeper && addTargetBreakpoint(m_stepOutAddress, 1, 0, 0xFFFFFFFF, 0, m_stepOutFlags, true)) {
            target->go();
            return false;
        }
        m_stepOutAddress = 0xFFFFFFFF;
    }
    if (m_stepMode != 0) {
        try {
            if (continueStep(pc))
                return false;
        } catch (const DebuggerBreakpointFailure &failure) {
            helperFunctions->debuggerMessageBox(2, QString::fromUtf8(Get_OMBREL_BRANDING()),
                                                QStringLiteral("Debugger warning"), failure.message());
        }
        m_stepMode = 0;
    }
    locate();
    return true;
}

bool ARMDebugger::isSWIExitCatchOnlyStop(unsigned pc)
{
    ARMTargetInterface *target = armTarget();
    if (!target || !m_swiExitCatch || m_stopRequested || pc != semihosting::kSWIVector
        || lastMatchedException() == QLatin1String("SWI"))
        return false;
    // Any other breakpoint at the vector (the user's, a step's temporary one: a stepi into the
    // SWI) makes the stop the user's.
    bool present = false;
    for (ARMBreakpoint *b : target->allBreakpoints()) {
        if (b == m_swiExitCatch)
            present = true;
        else if ((b->m_flags & ARMTargetInterface::BreakExecution) && b->isInRange(pc))
            return false;
    }
    if (!present)
        return false;
    const std::set<ARMBreakpoint *> matched = target->matchedBreakpoints();
    if (matched.size() != 1 || *matched.begin() != m_swiExitCatch)
        return false;
    return !semihosting::callAtStop(this, target, true);
}

void ARMDebugger::clear()
{
    clearDisassemblyText();
    m_disassemblyMode = 1;
    m_stepMode = 0;
    m_stepOutAddress = 0xFFFFFFFF;
    m_evaluator->executable.clear();
    m_evaluator->frame = nullptr;
    ARMTargetInterface *target = armTarget();
    if (target && target->isConnected()) {
        try {
            enableDebugIO(false);
            target->clear();
        } catch (...) {
            target->removeBreakpoints();
            m_enabledFlagAddress = 0;
            m_frames.clear();
            throw;
        }
    }
    m_enabledFlagAddress = 0;
    m_frames.clear();
}

void ARMDebugger::setStartupComplete(bool complete)
{
    startupComplete = complete;
    if (!complete)
        return;
    if (ARMTargetInterface *target = armTarget())
        target->startupComplete();
    enableDebugIO(true);
}

bool ARMDebugger::canAccessInterruptsEnables()
{
    ARMTargetInterface *target = armTarget();
    return target && target->hasInterruptsEnabled();
}

void ARMDebugger::setInterruptsEnabled(bool on)
{
    if (ARMTargetInterface *target = armTarget())
        target->setInterruptsEnabled(on);
}

bool ARMDebugger::getInterruptsEnabled()
{
    ARMTargetInterface *target = armTarget();
    return target && target->interruptsEnabled();
}
