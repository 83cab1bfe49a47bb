// The two dock windows of a hardware target's on-chip debug logic, both debug display windows
// over a bit-field register view:
//
// - ICEWindow, "EmbeddedICE Registers": the debug registers of the connected core, as its debug
//   interface offers them: the EmbeddedICE control, status and watchpoint registers of ARM7 and
//   ARM9 cores, or the DWT of Cortex-M cores (read and written as memory). Other debug
//   interfaces show "No EmbeddedICE registers". The rows are built once per debugging run; a
//   disconnect empties the list and forgets the debug interface, so no row reads through an
//   interface the target has deleted.
// - ETMWindow, "ETM Registers": the registers the connected ETM has, by version and resources,
//   and those of the ETB when there is one. ETM values the user enters go to the ETM's register
//   cache (written when tracing starts) and into the window's own copy, which is saved with the
//   session under "ETMWindow" and given to the ETM again at each connection; ETB values are
//   written at once.
//
// Both windows reach the probe only through the host's accessTarget: over a probe their reads
// (one operation for all the rows) and writes wait on the target's worker, in turn with the
// rest, and the window shows the values it read last (or "reading...") until the new ones are
// in; a write's failure is shown by the host, and the rows are read again after every write.
#pragma once

#include "ide/debugviews/gui/DisplayWindow.h"
#include "ide/targetviews/BitFieldListView.h"
#include "ide/targetviews/core/DebugRegisterSets.h"
#include "project/SessionObject.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class ARMDIDebugInterface;
class ARMDebugInterface;
class ARMETBInterface;
class ARMETMInterface;
class ARMHardwareTargetInterface;
class ICEWindow;
class ETMWindow;
class TargetInterface;

// What a debug-register window knows of its registers' values (by a key of the window's: the
// register's address, with a bit for a second set): read in rounds, one round out at a time
// (a round asked meanwhile follows it, the latest only).
class DebugRegisterValues
{
public:
    struct Value {
        enum State { Unread, Reading, Read, Unreadable, Failed };
        State state = Unread;
        unsigned long long value = 0;
        QString failure;
    };
    // Runs on the target's worker: true with the value, false when the register cannot be
    // read (an HException is the read's failure).
    using Reader = std::function<bool(unsigned key, unsigned long long &value)>;

    // Reads the keys through the host's accessTarget (the keys are marked Reading at once);
    // shown runs on the window's thread once the values are in. A probe lost meanwhile ends
    // the reads (the rest would only wait as long).
    void read(QObject *context, TargetInterface *target, std::vector<unsigned> keys, Reader reader,
              std::function<void()> shown);
    // Null for a key never asked.
    const Value *find(unsigned key) const;
    // The key is read again with the next round (a write went to it).
    void invalidate(unsigned key);
    // Nothing is known, and no round is out any more (the one out is not waited for).
    void forget();
    bool reading() const { return m_out; }

    // What a row shows: true with the value read; false leaves the row's value as it was (its
    // text says "reading..." while it has none yet, or the read's failure).
    static bool show(BitFieldListViewItem *row, const Value *value, unsigned long long &out);

private:
    struct Round {
        QObject *context;
        TargetInterface *target;
        std::vector<unsigned> keys;
        Reader reader;
        std::function<void()> shown;
    };
    void start(Round round);

    std::map<unsigned, Value> m_values;
    bool m_out = false;
    unsigned m_generation = 0;
    std::vector<Round> m_next;
};

// Adds a register set's groups and rows to a view.
void addDebugRegisterSet(BitFieldListView *view, const DebugRegisterSet &set);

class ICEWindowListView : public BitFieldListView
{
    Q_OBJECT
public:
    ICEWindowListView(ICEWindow *window, QWidget *parent);

protected:
    // The rows are never WriteOnly: such a register is written and read back like a Read/Write one.
    BitFieldListViewItem *mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address,
                                                 unsigned size, const char *name, BitFieldRegisterAccess access) override;

private:
    ICEWindow *m_window;
};

class ICEWindow : public DisplayWindow
{
    Q_OBJECT
public:
    enum Kind { NoRegisters, EmbeddedIce, CortexM };

    ICEWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
              const QString &objectName, Qt::WindowFlags flags = {});

    QString dockSite(const QString &) const override { return QStringLiteral("DockBottom"); }
    void update() override;
    void reset() override;
    void onDisconnect() override;

    // The rows' access to the registers; false (nothing read) without a debug interface.
    bool readRegister(unsigned address, unsigned long long &value);
    void writeRegister(unsigned address, unsigned long long value);

    ICEWindowListView *list() const { return listView; }
    Kind kind() const { return m_kind; }
    bool hasDebugInterface() const { return m_interface != nullptr; }
    const DebugRegisterValues &values() const { return m_values; }

private:
    void forget();
    // Every row that an update reads, read again (by the target's worker over a probe).
    void readRows();

    ICEWindowListView *listView;
    Kind m_kind = NoRegisters;
    ARMDebugInterface *m_interface = nullptr;
    ARMDIDebugInterface *m_ice = nullptr;
    ARMHardwareTargetInterface *m_target = nullptr;
    DebugRegisterValues m_values;
};

class ETMWindowListViewItem : public BitFieldListViewItem
{
public:
    ETMWindowListViewItem(ETMWindow *window, RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address,
                          unsigned size, const char *name, BitFieldRegisterAccess access, bool etb);
    void writeRegister(unsigned address, unsigned size, unsigned long long value) override;
    bool readRegister(unsigned address, unsigned size, unsigned long long &value) override;
    bool isETB;

private:
    ETMWindow *m_window;
};

class ETMWindowListView : public BitFieldListView
{
    Q_OBJECT
public:
    ETMWindowListView(ETMWindow *window, QWidget *parent);
    // The rows made from now on are ETB rows.
    void setMakingETBRows(bool on) { m_etb = on; }

protected:
    BitFieldListViewItem *mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address,
                                                 unsigned size, const char *name, BitFieldRegisterAccess access) override;

private:
    ETMWindow *m_window;
    bool m_etb = false;
};

class ETMWindow : public DisplayWindow, public SessionObject
{
    Q_OBJECT
public:
    ETMWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
              const QString &objectName, Qt::WindowFlags flags = {});
    ~ETMWindow() override;

    QString dockSite(const QString &) const override { return QStringLiteral("DockBottom"); }
    void update() override;
    void addClientMenuEntries(OmbrelPopupMenu *menu) override;
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;

    // The ETM's features as the window reads them.
    static ETMFeatures featuresOf(const ARMETMInterface &etm);

    bool readETMRegister(unsigned n, unsigned long long &value);
    void writeETMRegister(unsigned n, unsigned long long value);
    bool readETBRegister(unsigned n, unsigned long long &value);
    void writeETBRegister(unsigned n, unsigned long long value);
    const DebugRegisterValues &values() const { return m_values; }
    // The values' key of an ETB register (an ETM register's key is its number).
    static constexpr unsigned kETBKey = 0x10000;

    ETMWindowListView *list() const { return listView; }
    const ETMWrittenRegisters &written() const { return m_written; }
    const std::vector<ETMResource> &resourceList() const { return m_resources; }

    // The window the rows reach.
    static ETMWindow *instance();

public Q_SLOTS:
    void onConnect() override;
    void onDisconnect() override;
    void clearRegister();

private:
    void readRows();
    // A change of the ETM's register cache or of the ETB, made in turn on the target's worker,
    // then every row read again.
    void change(std::function<void()> op);

    ETMWindowListView *listView;
    ARMETMInterface *etm = nullptr;
    ARMETBInterface *etb = nullptr;
    ARMHardwareTargetInterface *m_target = nullptr;
    DebugRegisterValues m_values;
    ETMWrittenRegisters m_written;
    std::vector<ETMResource> m_resources;
};
