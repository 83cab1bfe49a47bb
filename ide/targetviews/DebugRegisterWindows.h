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
#pragma once

#include "ide/debugviews/gui/DisplayWindow.h"
#include "ide/targetviews/BitFieldListView.h"
#include "ide/targetviews/core/DebugRegisterSets.h"
#include "project/SessionObject.h"

class ARMDIDebugInterface;
class ARMDebugInterface;
class ARMETBInterface;
class ARMETMInterface;
class ARMHardwareTargetInterface;
class ICEWindow;
class ETMWindow;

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

private:
    void forget();

    ICEWindowListView *listView;
    Kind m_kind = NoRegisters;
    ARMDebugInterface *m_interface = nullptr;
    ARMDIDebugInterface *m_ice = nullptr;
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
    ETMWindowListView *listView;
    ARMETMInterface *etm = nullptr;
    ARMETBInterface *etb = nullptr;
    ETMWrittenRegisters m_written;
    std::vector<ETMResource> m_resources;
};
