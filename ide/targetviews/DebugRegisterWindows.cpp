#include "ide/targetviews/DebugRegisterWindows.h"

#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "foundation/HException.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QByteArray>
#include <QDomElement>
#include <QVBoxLayout>

#include <list>

namespace {

ARMHardwareTargetInterface *hardwareTarget()
{
    TargetWindowHost *host = targetWindowHost();
    return host ? dynamic_cast<ARMHardwareTargetInterface *>(host->targetInterface()) : nullptr;
}

bool isCortexM(ARM::ARMCoreType core)
{
    return core == ARM::CortexM0 || core == ARM::CortexM1 || core == ARM::CortexM3 || core == ARM::CortexM4;
}

ETMWindow *etmWindow = nullptr;

// The register rows of the two windows, over the window.
class ICEWindowListViewItem final : public BitFieldListViewItem
{
public:
    ICEWindowListViewItem(ICEWindow *window, RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address,
                          unsigned size, const char *name, BitFieldRegisterAccess access)
        : BitFieldListViewItem(group, after, address, size, name, access), m_window(window)
    {
    }
    void writeRegister(unsigned address, unsigned, unsigned long long value) override
    {
        m_window->writeRegister(address, value);
    }
    bool readRegister(unsigned address, unsigned, unsigned long long &value) override
    {
        m_window->readRegister(address, value);
        return true;
    }

private:
    ICEWindow *m_window;
};

} // namespace

void addDebugRegisterSet(BitFieldListView *view, const DebugRegisterSet &set)
{
    for (const DebugRegisterGroup &group : set) {
        view->addRegisterGroup(group.name.toLatin1().constData());
        for (const DebugRegister &r : group.registers) {
            // Texts and value tables live for the call; the rows copy them.
            std::list<QByteArray> texts;
            std::list<std::vector<BitFieldValues>> tables;
            std::vector<BitFields> fields;
            for (const DebugRegisterField &f : r.fields) {
                const char *name = texts.emplace_back(f.name.toLatin1()).constData();
                std::vector<BitFieldValues> &values = tables.emplace_back();
                for (const DebugRegisterValue &v : f.values)
                    values.push_back({texts.emplace_back(v.text.toLatin1()).constData(), v.value});
                fields.push_back({name, nullptr, f.offset, f.width, f.offset2, f.width2, unsigned(values.size()),
                                  values.empty() ? nullptr : values.data()});
            }
            view->addRegister(r.address, r.name.toLatin1().constData(), r.access, 4, unsigned(fields.size()),
                              fields.empty() ? nullptr : fields.data());
        }
    }
}

// ---- ICEWindow ---------------------------------------------------------------------------------

ICEWindowListView::ICEWindowListView(ICEWindow *window, QWidget *parent) : BitFieldListView(parent), m_window(window)
{
    setObjectName(QStringLiteral("ICEWindowListView"));
}

BitFieldListViewItem *ICEWindowListView::mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after,
                                                                unsigned address, unsigned size, const char *name,
                                                                BitFieldRegisterAccess access)
{
    return new ICEWindowListViewItem(m_window, group, after, address, size, name,
                                     access == WriteOnly ? ReadWrite : access);
}

ICEWindow::ICEWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                     const QString &objectName, Qt::WindowFlags flags)
    : DisplayWindow(title, icon, name, parent, objectName, flags, true)
{
    setObjectName(QStringLiteral("ICEWindow"));
    listView = new ICEWindowListView(this, this);
    setControlledListView(listView, tr("No EmbeddedICE registers"));
    frameLayout()->addWidget(listView, 100);
}

void ICEWindow::forget()
{
    m_interface = nullptr;
    m_ice = nullptr;
    m_kind = NoRegisters;
}

void ICEWindow::update()
{
    DisplayWindow::update();
    ARMHardwareTargetInterface *target = hardwareTarget();
    ARMDebugInterface *di = target ? target->getDebugInterface() : nullptr;
    if (!di) {
        listView->clear();
        forget();
        return;
    }
    // A list built for another debug interface (the target reconnected) is built again.
    if (di != m_interface) {
        listView->clear();
        forget();
    }
    if (listView->topLevelItemCount() == 0) {
        m_interface = di;
        if ((m_ice = dynamic_cast<ARMDIDebugInterface *>(di))) {
            m_kind = EmbeddedIce;
            addDebugRegisterSet(listView, ICERegisterSets::embeddedIce());
        } else if (target->debugInterfaceType() == ARMHardwareTargetInterface::ADIv5 && isCortexM(target->coreType())) {
            m_kind = CortexM;
            addDebugRegisterSet(listView, ICERegisterSets::cortexM());
        }
    }
    listView->update();
}

void ICEWindow::reset()
{
    DisplayWindow::reset();
    listView->clear();
    forget();
}

void ICEWindow::onDisconnect()
{
    DisplayWindow::onDisconnect();
    // The target deletes its debug interface when it disconnects: the rows must not read
    // through it again.
    listView->clear();
    forget();
}

bool ICEWindow::readRegister(unsigned address, unsigned long long &value)
{
    try {
        if (m_ice) {
            value = m_ice->getDebugRegister(ARMDIDebugInterface::DebugRegisters(address));
            return true;
        }
        if (m_kind == CortexM && m_interface) {
            value = m_interface->peekUint32(address);
            return true;
        }
    } catch (const HException &) {
    }
    return false;
}

void ICEWindow::writeRegister(unsigned address, unsigned long long value)
{
    try {
        if (m_ice)
            m_ice->setDebugRegister(ARMDIDebugInterface::DebugRegisters(address), unsigned(value));
        else if (m_kind == CortexM && m_interface)
            m_interface->pokeUint32(address, unsigned(value));
    } catch (const HException &e) {
        debugViewsHostInstance()->showError(e.message());
    }
}

// ---- ETMWindow ---------------------------------------------------------------------------------

ETMWindowListViewItem::ETMWindowListViewItem(ETMWindow *window, RegisterGroupListItem *group, QTreeWidgetItem *after,
                                             unsigned address, unsigned size, const char *name,
                                             BitFieldRegisterAccess access, bool etb)
    : BitFieldListViewItem(group, after, address, size, name, access), isETB(etb), m_window(window)
{
}

void ETMWindowListViewItem::writeRegister(unsigned address, unsigned, unsigned long long value)
{
    if (isETB)
        m_window->writeETBRegister(address, value);
    else
        m_window->writeETMRegister(address, value);
}

bool ETMWindowListViewItem::readRegister(unsigned address, unsigned, unsigned long long &value)
{
    return isETB ? m_window->readETBRegister(address, value) : m_window->readETMRegister(address, value);
}

ETMWindowListView::ETMWindowListView(ETMWindow *window, QWidget *parent) : BitFieldListView(parent), m_window(window)
{
    setObjectName(QStringLiteral("ETMWindowListView"));
}

BitFieldListViewItem *ETMWindowListView::mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after,
                                                                unsigned address, unsigned size, const char *name,
                                                                BitFieldRegisterAccess access)
{
    return new ETMWindowListViewItem(m_window, group, after, address, size, name,
                                     access == WriteOnly ? ReadWrite : access, m_etb);
}

ETMWindow::ETMWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                     const QString &objectName, Qt::WindowFlags flags)
    : DisplayWindow(title, icon, name, parent, objectName, flags, true)
{
    setObjectName(QStringLiteral("ETMWindow"));
    listView = new ETMWindowListView(this, this);
    frameLayout()->addWidget(listView, 100);
    setControlledListView(listView, tr("No ETM registers"));
    etmWindow = this;
}

ETMWindow::~ETMWindow()
{
    if (etmWindow == this)
        etmWindow = nullptr;
}

ETMWindow *ETMWindow::instance() { return etmWindow; }

ETMFeatures ETMWindow::featuresOf(const ARMETMInterface &e)
{
    ETMFeatures f;
    f.version = e.etmVersionIndex();
    f.addressComparatorPairs = e.numAddressComparatorPairs();
    f.dataValueComparators = e.numDataValueComparators();
    f.memoryMapDecoders = e.numMemoryMapDecoders();
    f.counters = e.numCounters();
    f.sequencer = e.sequencerPresent();
    f.externalInputs = e.numExternalInputs();
    f.externalOutputs = e.numExternalOutputs();
    f.fifoFullLogic = e.FIFOFULLLogicPresent();
    f.contextIDComparators = e.numContextIDComparators();
    f.instrumentationResources = e.numInstrumentationResources();
    f.embeddedICEWatchpoints = e.numEmbeddedICEModuleWatchpointComparators();
    f.externalInputSelectors = e.numExternalInputSelectors();
    f.halfRateClocking = e.halfRateClockingSupported();
    f.embeddedICEBehaviourControl = e.embeddedICEBehaviourControlRegisterImplemented();
    f.allRegistersReadable = e.etmAllRegistersReadable();
    f.dataTrace = e.etmDataTraceSupported();
    f.syncFrequencyFixed = e.etmSyncFrequencyFixed();
    return f;
}

void ETMWindow::onConnect()
{
    DisplayWindow::onConnect();
    listView->clear();
    etm = nullptr;
    etb = nullptr;
    ARMHardwareTargetInterface *target = hardwareTarget();
    if (!target || !target->hasTraceInterface())
        return;
    etm = target;
    for (unsigned n = 0; n < ETMRegisters::kRegisterCount; ++n)
        if (m_written.written(n))
            etm->writeETMRegister(n, m_written.value(n));
    const ETMFeatures features = featuresOf(*etm);
    m_resources = ETMRegisters::resources(features);
    listView->setMakingETBRows(false);
    addDebugRegisterSet(listView, ETMRegisters::registers(features, [](unsigned n) {
        return QString::fromLatin1(ARMETMInterface::getRegisterName(n));
    }));
    if (target->hasETB()) {
        etb = target;
        listView->setMakingETBRows(true);
        addDebugRegisterSet(listView, {ETMRegisters::etbRegisters()});
        listView->setMakingETBRows(false);
    }
    listView->update();
}

void ETMWindow::onDisconnect()
{
    DisplayWindow::onDisconnect();
    listView->clear();
    etm = nullptr;
    etb = nullptr;
}

void ETMWindow::update()
{
    DisplayWindow::update();
    if (debugViewsHostInstance()->targetIsConnected() && etm)
        listView->update();
}

bool ETMWindow::readETMRegister(unsigned n, unsigned long long &value)
{
    unsigned v = 0;
    try {
        if (!etm || !etm->readETMRegister(n, v))
            return false;
    } catch (const HException &) {
        return false;
    }
    value = v;
    return true;
}

void ETMWindow::writeETMRegister(unsigned n, unsigned long long value)
{
    m_written.set(n, unsigned(value));
    if (etm)
        etm->writeETMRegister(n, unsigned(value));
}

bool ETMWindow::readETBRegister(unsigned n, unsigned long long &value)
{
    if (!etb)
        return false;
    try {
        value = etb->readETBRegister(n);
    } catch (const HException &) {
        return false;
    }
    return true;
}

void ETMWindow::writeETBRegister(unsigned n, unsigned long long value)
{
    if (!etb)
        return;
    try {
        etb->writeETBRegister(n, unsigned(value));
    } catch (const HException &e) {
        debugViewsHostInstance()->showError(e.message());
    }
}

void ETMWindow::addClientMenuEntries(OmbrelPopupMenu *menu)
{
    if (!dynamic_cast<ETMWindowListViewItem *>(listView->currentItem()))
        return;
    QAction *clear = menu->insertItem(tr("Clear Register"));
    clear->setObjectName(QStringLiteral("etm-clear-register"));
    connect(clear, &QAction::triggered, this, &ETMWindow::clearRegister);
    menu->addSeparator();
}

void ETMWindow::clearRegister()
{
    auto *row = dynamic_cast<ETMWindowListViewItem *>(listView->currentItem());
    if (!row)
        return;
    // An ETB row has no ETM value of its own: only the ETM rows' marks are cleared.
    if (row->isETB)
        return;
    m_written.clear(row->address);
    if (etm)
        etm->clearWrittenETMRegister(row->address);
}

void ETMWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    m_written.save(document, element);
}

void ETMWindow::loadSession(QDomDocument &, QDomElement &element)
{
    if (!element.isNull())
        m_written.load(element);
}
