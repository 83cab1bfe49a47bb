/*
 * Shows a target's debug registers in two windows, with a cache of values between the rows and the
 * target. Once a window has built its rows, readRows collects their keys and DebugRegisterValues
 * reads them through accessTarget; when the results are in, the rows are updated and take their
 * values from the cache, not from the target. A write marks the cached value as out of date, goes
 * through accessTarget too and is followed by a new reading. When the debug interface goes away,
 * the rows, the interface pointers and the cache have to be dropped together.
 */
#include "ide/targetviews/DebugRegisterWindows.h"

#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "foundation/HException.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "target/TargetInterface.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QByteArray>
#include <QDomElement>
#include <QVBoxLayout>

#include <list>
#include <memory>

namespace {

// Null when no host is installed, when there is no target and when the target is of another kind,
// so callers need a single check.
ARMHardwareTargetInterface *hardwareTarget()
{
    TargetWindowHost *host = targetWindowHost();
    return host ? dynamic_cast<ARMHardwareTargetInterface *>(host->targetInterface()) : nullptr;
}

// ICEWindow uses its memory-word registers for these four cores alone; with another core, and no
// ARMDIDebugInterface, its list stays empty.
bool isCortexM(ARM::ARMCoreType core)
{
    return core == ARM::CortexM0 || core == ARM::CortexM1 || core == ARM::CortexM3 || core == ARM::CortexM4;
}

// The window constructed last; null before the first one and once that window is destroyed.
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
    // Does not reach the target. It may also set the row's value text, since show puts a failure
    // or "reading..." there.
    bool readRegister(unsigned address, unsigned, unsigned long long &value) override
    {
        return DebugRegisterValues::show(this, m_window->values().find(address), value);
    }

private:
    ICEWindow *m_window;
};

// The keys of the register rows that an update reads.
std::vector<unsigned> rowKeys(BitFieldListView *view, unsigned etbKey = 0)
{
    std::vector<unsigned> keys;
    for (int g = 0; g < view->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = view->topLevelItem(g);
        for (int r = 0; r < group->childCount(); ++r) {
            auto *row = dynamic_cast<BitFieldListViewItem *>(group->child(r));
            // Rows whose access rules out reading on an update get no key, so a refresh does not
            // read those registers on the target.
            if (!row || !BitFieldMath::readOnUpdate(row->access, false))
                continue;
            const auto *etm = dynamic_cast<ETMWindowListViewItem *>(row);
            // ETM and ETB registers are both numbered in their own right and share one cache. The
            // added key keeps them apart: ETM register 3 is stored under 3, ETB register 3 under
            // etbKey + 3.
            keys.push_back(row->address + (etm && etm->isETB ? etbKey : 0));
        }
    }
    return keys;
}

// The rows show the values now known. Unlike the view's update this leaves the current row
// alone: the values may come in while the user's edit of a row is ending.
void showValues(BitFieldListView *view)
{
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (auto *group = dynamic_cast<RegisterGroupListItem *>(view->topLevelItem(i)))
            group->update();
}

} // namespace

// ---- DebugRegisterValues -----------------------------------------------------------------------

void DebugRegisterValues::read(QObject *context, TargetInterface *target, std::vector<unsigned> keys, Reader reader,
                               std::function<void()> shown)
{
    // The keys turn to Reading at once, even if the round has to wait, so a value from an earlier
    // round is not given out as current. An old failure text is dropped here too.
    for (unsigned key : keys) {
        Value &v = m_values[key];
        if (v.state != Value::Read)
            v.failure.clear();
        v.state = Value::Reading;
    }
    Round round{context, target, std::move(keys), std::move(reader), std::move(shown)};
    if (m_out) {
        // After the round out; only the latest asked counts.
        m_next.clear();
        // At most one round waits. If A is out and B and then C are asked for, B is dropped and C
        // starts when A has completed, so quick repeated updates do not pile up.
        m_next.push_back(std::move(round));
        return;
    }
    start(std::move(round));
}

// Runs one round in two steps: the first function reads into results and touches no member, the
// second moves the results into m_values and starts a waiting round.
void DebugRegisterValues::start(Round round)
{
    struct Result {
        bool done = false;
        bool ok = false;
        unsigned long long value = 0;
        QString failure;
    };
    // Shared by both functions, which keep it alive between them. It has its full size from the
    // start, so slot i belongs to keys[i] even when the reading stops early.
    auto results = std::make_shared<std::vector<Result>>(round.keys.size());
    const std::vector<unsigned> keys = round.keys;
    m_out = true;
    // Tells this round from one given up. If round 5 is out when forget is called, the count goes
    // to 6 and the next start makes it 7; the completion of round 5 then finds 5 != 7 and changes
    // nothing.
    const unsigned generation = ++m_generation;
    TargetInterface *target = round.target;
    Reader reader = round.reader;
    debugViewsHostInstance()->accessTarget(
        round.context,
        [results, keys, reader, target] {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                Result &r = (*results)[i];
                // Set before the read, so a read that throws counts as tried and keeps its own
                // message.
                r.done = true;
                try {
                    r.ok = reader(keys[i], r.value);
                } catch (const HException &e) {
                    // The text must not be empty, because the completion takes an empty failure to
                    // mean that nothing was thrown.
                    r.failure = e.message().isEmpty() ? QStringLiteral("read failed") : e.message();
                    // One failing register does not stop the round, but a lost connection does. If
                    // key 2 of 0 to 4 fails that way, it keeps its own message, while 3 and 4 stay
                    // undone and show the error of accessTarget, or "not read" if there is none.
                    if (target && (!target->isConnected() || target->hasBeenExternallyDisconnected()))
                        break;
                }
            }
        },
        [this, results, keys, generation, shown = std::move(round.shown)](const QString &error) {
            if (generation != m_generation)
                return; // forgotten meanwhile
            // Cleared before shown runs, so that a read asked for from within shown starts at once
            // instead of waiting for a round that is already over.
            m_out = false;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const Result &r = (*results)[i];
                Value &v = m_values[keys[i]];
                if (!r.done) {
                    v.state = Value::Failed;
                    v.failure = error.isEmpty() ? QStringLiteral("not read") : error;
                } else if (!r.failure.isEmpty()) {
                    v.state = Value::Failed;
                    v.failure = r.failure;
                } else if (r.ok) {
                    v.state = Value::Read;
                    v.value = r.value;
                } else {
                    // The reader returned false without throwing: there is no value and no
                    // message, and show leaves the row's text as it is.
                    v.state = Value::Unreadable;
                }
            }
            if (shown)
                shown();
            // Tested again because shown may have started a round of its own; the waiting one then
            // stays in m_next until that round completes.
            if (!m_out && !m_next.empty()) {
                Round next = std::move(m_next.back());
                m_next.clear();
                start(std::move(next));
            }
        });
}

// Null means that the key has not been asked for since the last forget. A result that is not null
// may still be in a state without a current value, so callers check the state as well.
const DebugRegisterValues::Value *DebugRegisterValues::find(unsigned key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

// Called before a write is sent, so that the old value is not given out while the write is under
// way. Other states are left alone; a Failed entry, for example, keeps its message.
void DebugRegisterValues::invalidate(unsigned key)
{
    const auto it = m_values.find(key);
    if (it != m_values.end() && it->second.state == Value::Read)
        it->second.state = Value::Reading;
}

// Also gives up a round that is out: with m_out cleared a new read need not wait for it, and the
// changed generation keeps its late completion away from the new values.
void DebugRegisterValues::forget()
{
    m_values.clear();
    m_next.clear();
    m_out = false;
    ++m_generation;
}

// Returns true, with out set, for a value in state Read and false otherwise. Texts go in through
// setRowText, so that they are not taken for a user's edit and written to the target.
bool DebugRegisterValues::show(BitFieldListViewItem *row, const Value *value, unsigned long long &out)
{
    if (!value)
        return false;
    switch (value->state) {
    case Value::Read:
        out = value->value;
        return true;
    case Value::Failed:
        BitFieldListView::setRowText(row, 1, value->failure);
        return false;
    case Value::Reading:
        // A row that has shown a value keeps its text during a new reading; the placeholder is for
        // rows that have had none yet.
        if (!row->hasValue)
            BitFieldListView::setRowText(row, 1, QStringLiteral("reading..."));
        return false;
    case Value::Unread:
    case Value::Unreadable:
        break;
    }
    return false;
}

void addDebugRegisterSet(BitFieldListView *view, const DebugRegisterSet &set)
{
    for (const DebugRegisterGroup &group : set) {
        // The temporary byte array lives until the end of the full expression, which is long
        // enough for the call.
        view->addRegisterGroup(group.name.toLatin1().constData());
        for (const DebugRegister &r : group.registers) {
            // Texts and value tables live for the call; the rows copy them.
            std::list<QByteArray> texts;
            // A std::list does not move its elements as it grows, so the pointers in fields to
            // earlier texts and tables stay valid while later ones are added.
            std::list<std::vector<BitFieldValues>> tables;
            std::vector<BitFields> fields;
            for (const DebugRegisterField &f : r.fields) {
                const char *name = texts.emplace_back(f.name.toLatin1()).constData();
                std::vector<BitFieldValues> &values = tables.emplace_back();
                for (const DebugRegisterValue &v : f.values)
                    values.push_back({texts.emplace_back(v.text.toLatin1()).constData(), v.value});
                // The table's address is taken after its last push_back, since a growing vector
                // may move its data. A field without named values gets a count of 0 and a null
                // table.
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
    // A write-only register gets a ReadWrite row, so its access is judged as ReadWrite when
    // rowKeys picks the registers to read.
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
    // The interfaces belong to the target and are not deleted here. With m_kind back at
    // NoRegisters, readRows and writeRegister no longer go to the target. Callers clear the list
    // as well, because update builds rows only into an empty one.
    m_interface = nullptr;
    m_ice = nullptr;
    m_target = nullptr;
    m_kind = NoRegisters;
    m_values.forget();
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
    // An empty list is the sign that nothing has been built. If neither kind of register fits the
    // target, the list stays empty and the next update tries again.
    if (listView->topLevelItemCount() == 0) {
        m_interface = di;
        m_target = target;
        if ((m_ice = dynamic_cast<ARMDIDebugInterface *>(di))) {
            m_kind = EmbeddedIce;
            addDebugRegisterSet(listView, ICERegisterSets::embeddedIce());
        } else if (target->debugInterfaceType() == ARMHardwareTargetInterface::ADIv5 && isCortexM(target->coreType())) {
            // Here m_ice is null, which makes the reads and writes below treat a row's address as
            // a memory address for peekUint32 and pokeUint32.
            m_kind = CortexM;
            addDebugRegisterSet(listView, ICERegisterSets::cortexM());
        }
    }
    readRows();
}

void ICEWindow::readRows()
{
    if (m_kind == NoRegisters) {
        listView->update();
        return;
    }
    // Copied into locals so that the reading function does not use the window's members, which
    // forget may reset before it runs.
    ARMDIDebugInterface *ice = m_ice;
    ARMDebugInterface *di = m_interface;
    const Kind kind = m_kind;
    m_values.read(
        this, m_target, rowKeys(listView),
        [ice, di, kind](unsigned address, unsigned long long &value) {
            if (ice)
                value = ice->getDebugRegister(ARMDIDebugInterface::DebugRegisters(address));
            else if (kind == CortexM)
                value = di->peekUint32(address);
            else
                return false;
            return true;
        },
        [this] { showValues(listView); });
    // The values read before (or "reading...") until the new ones are in.
    if (m_values.reading())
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

// Answers from the cache alone: false for a register not yet read, being read again, failed or
// with a write under way.
bool ICEWindow::readRegister(unsigned address, unsigned long long &value)
{
    const DebugRegisterValues::Value *v = m_values.find(address);
    if (!v || v->state != DebugRegisterValues::Value::Read)
        return false;
    value = v->value;
    return true;
}


void ICEWindow::writeRegister(unsigned address, unsigned long long value)
{
    if (m_kind == NoRegisters)
        return;
    ARMDIDebugInterface *ice = m_ice;
    ARMDebugInterface *di = m_interface;
    const Kind kind = m_kind;
    // Comes before the write is handed over; otherwise readRegister would go on giving the old
    // value until the new reading.
    m_values.invalidate(address);
    debugViewsHostInstance()->accessTarget(
        this,
        [ice, di, kind, address, value] {
            if (ice)
                ice->setDebugRegister(ARMDIDebugInterface::DebugRegisters(address), unsigned(value));
            else if (kind == CortexM)
                di->pokeUint32(address, unsigned(value));
        },
        [this](const QString &error) {
            if (!error.isEmpty())
                debugViewsHostInstance()->showError(error);
            // What the register holds now, whether or not the write went.
            if (m_kind != NoRegisters)
                readRows();
        });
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
    // The key has to be formed as in rowKeys, or an ETB row would show the ETM register of the
    // same number.
    return DebugRegisterValues::show(this, m_window->values().find(address + (isETB ? ETMWindow::kETBKey : 0)),
                                     value);
}

ETMWindowListView::ETMWindowListView(ETMWindow *window, QWidget *parent) : BitFieldListView(parent), m_window(window)
{
    setObjectName(QStringLiteral("ETMWindowListView"));
}

BitFieldListViewItem *ETMWindowListView::mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after,
                                                                unsigned address, unsigned size, const char *name,
                                                                BitFieldRegisterAccess access)
{
    // m_etb is taken at the moment the row is made, so setMakingETBRows has to be called before
    // the registers are added.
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
    // With two windows made, destroying the older one must not unregister the newer.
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
    // Reset before the target is looked up, so the early return below leaves an empty window whose
    // reads and writes do not use an earlier target.
    etm = nullptr;
    etb = nullptr;
    m_target = nullptr;
    m_values.forget();
    ARMHardwareTargetInterface *target = hardwareTarget();
    if (!target || !target->hasTraceInterface())
        return;
    etm = target;
    m_target = target;
    // The values the user gave go into the ETM's cache, in turn with the target's other work.
    ETMWrittenRegisters written = m_written;
    ARMETMInterface *cache = etm;
    // Handed over before the readRows at the end of this method. The function works on a copy of
    // m_written, so edits made meanwhile do not change what it writes; registers the user gave no
    // value are skipped.
    debugViewsHostInstance()->accessTarget(
        this,
        [cache, written] {
            for (unsigned n = 0; n < ETMRegisters::kRegisterCount; ++n)
                if (written.written(n))
                    cache->writeETMRegister(n, written.value(n));
        },
        {});
    const ETMFeatures features = featuresOf(*etm);
    m_resources = ETMRegisters::resources(features);
    listView->setMakingETBRows(false);
    addDebugRegisterSet(listView, ETMRegisters::registers(features, [](unsigned n) {
        return QString::fromLatin1(ARMETMInterface::getRegisterName(n));
    }));
    if (target->hasETB()) {
        etb = target;
        // Switched on just while the ETB group is added. Left on, it would turn rows made later
        // into ETB rows, and their writes would go to the wrong registers.
        listView->setMakingETBRows(true);
        addDebugRegisterSet(listView, {ETMRegisters::etbRegisters()});
        listView->setMakingETBRows(false);
    }
    readRows();
}

// m_written is kept on purpose of the next connection: onConnect writes its values into the new
// ETM's cache.
void ETMWindow::onDisconnect()
{
    DisplayWindow::onDisconnect();
    listView->clear();
    etm = nullptr;
    etb = nullptr;
    m_target = nullptr;
    m_values.forget();
}

void ETMWindow::update()
{
    DisplayWindow::update();
    if (debugViewsHostInstance()->targetIsConnected() && etm)
        readRows();
}

void ETMWindow::readRows()
{
    if (!etm) {
        listView->update();
        return;
    }
    ARMETMInterface *e = etm;
    ARMETBInterface *b = etb;
    m_values.read(
        this, m_target, rowKeys(listView, kETBKey),
        [e, b](unsigned key, unsigned long long &value) {
            // The key is added with + but tested and removed as bits, so it must not share a bit
            // with a register number of either kind.
            if (key & kETBKey) {
                if (!b)
                    return false;
                value = b->readETBRegister(key & ~kETBKey);
                return true;
            }
            unsigned v = 0;
            // False ends up as state Unreadable, not as a failure with a message.
            if (!e->readETMRegister(key, v))
                return false;
            value = v;
            return true;
        },
        [this] { showValues(listView); });
    if (m_values.reading())
        listView->update();
}

// Runs op through accessTarget, shows an error if there was one and reads the rows again even
// after a failure, so that they show what the registers hold. A disconnect in between leaves etm
// null, and then nothing is read. op should carry its own copies of the interface and values, as
// the callers' lambdas do.
void ETMWindow::change(std::function<void()> op)
{
    debugViewsHostInstance()->accessTarget(this, std::move(op), [this](const QString &error) {
        if (!error.isEmpty())
            debugViewsHostInstance()->showError(error);
        if (etm)
            readRows();
    });
}

namespace {

bool readValue(const DebugRegisterValues::Value *v, unsigned long long &value)
{
    if (!v || v->state != DebugRegisterValues::Value::Read)
        return false;
    value = v->value;
    return true;
}

} // namespace

bool ETMWindow::readETMRegister(unsigned n, unsigned long long &value)
{
    return readValue(m_values.find(n), value);
}

void ETMWindow::writeETMRegister(unsigned n, unsigned long long value)
{
    // Noted before the check for a target, so the value is saved with the session and written at
    // the next onConnect even if there is no ETM now.
    m_written.set(n, unsigned(value));
    if (!etm)
        return;
    m_values.invalidate(n);
    ARMETMInterface *e = etm;
    change([e, n, value] { e->writeETMRegister(n, unsigned(value)); });
}

bool ETMWindow::readETBRegister(unsigned n, unsigned long long &value)
{
    return etb && readValue(m_values.find(n + kETBKey), value);
}

void ETMWindow::writeETBRegister(unsigned n, unsigned long long value)
{
    // Unlike ETM values, ETB values are not noted in m_written: without an ETB the value is
    // dropped, and it is not written again on a later connection.
    if (!etb)
        return;
    m_values.invalidate(n + kETBKey);
    ARMETBInterface *b = etb;
    change([b, n, value] { b->writeETBRegister(n, unsigned(value)); });
}

void ETMWindow::addClientMenuEntries(OmbrelPopupMenu *menu)
{
    // The entry needs a register row as the current one; a group row, a field row or no row at all
    // adds nothing to the menu.
    if (!dynamic_cast<ETMWindowListViewItem *>(listView->currentItem()))
        return;
    QAction *clear = menu->insertItem(tr("Clear Register"));
    clear->setObjectName(QStringLiteral("etm-clear-register"));
    connect(clear, &QAction::triggered, this, &ETMWindow::clearRegister);
    menu->addSeparator();
}

void ETMWindow::clearRegister()
{
    // Looked up again, since the current row may have changed or gone since the menu was filled.
    auto *row = dynamic_cast<ETMWindowListViewItem *>(listView->currentItem());
    if (!row)
        return;
    // An ETB row has no ETM value of its own: only the ETM rows' marks are cleared.
    if (row->isETB)
        return;
    // Done with or without a target: the register is then neither saved with the session nor
    // written at the next connection.
    m_written.clear(row->address);
    if (!etm)
        return;
    m_values.invalidate(row->address);
    ARMETMInterface *e = etm;
    const unsigned n = row->address;
    change([e, n] { e->clearWrittenETMRegister(n); });
}

void ETMWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    m_written.save(document, element);
}

void ETMWindow::loadSession(QDomDocument &, QDomElement &element)
{
    // A null element leaves the present values as they are. Loading sends nothing to the target;
    // the values go out at the next onConnect.
    if (!element.isNull())
        m_written.load(element);
}
