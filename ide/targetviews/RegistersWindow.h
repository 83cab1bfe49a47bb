// The registers windows: while a program is debugged, the processor's registers and the
// device's memory-mapped registers in groups the user switches on and off, each row in one of
// six radixes with its bit fields, a filter that hides the registers not pinned, the selected
// row's properties, and commands to force a read, refresh, show a register's memory or watch
// it. Four of them exist in the IDE ("Registers 1" to "Registers 4"); each keeps its groups and
// row state in the session.
#pragma once

#include "ide/debugviews/gui/DisplayWindow.h"
#include "ide/targetviews/BitFieldListView.h"
#include "ide/targetviews/core/RegisterGroups.h"
#include "ide/targetviews/core/RegisterSessionState.h"
#include "project/SessionObject.h"

#include <functional>
#include <memory>
#include <optional>

class CheckSlider;
class MemoryMap;
class OmbrelAction;
class OmbrelPopupMenu;
class OmbrelToolButton;
class PropertyClass;
class QActionGroup;
class QToolButton;
class TextIconLabel;

// A row that can be shown in any of the six radixes (codes of RegisterFormat::Radix).
class Radix
{
public:
    virtual ~Radix() = default;
    virtual void setRadix(unsigned radix) { m_radix = radix; }
    unsigned radix() const { return m_radix; }

protected:
    unsigned m_radix = 16;
};

// A register row: a debugger register (its number) or a memory-mapped register (its address),
// read and written through the debugger in the frame selected in the call stack.
class RegistersWindowListViewItem : public BitFieldListViewItem, public Radix
{
public:
    RegistersWindowListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address, unsigned size,
                                const char *name, BitFieldRegisterAccess access);

    void writeRegister(unsigned address, unsigned size, unsigned long long value) override;
    bool readRegister(unsigned address, unsigned size, unsigned long long &value) override;
    QString formatValue() const override;
    unsigned long long fromStr(const QString &text) const override;
    void setRadix(unsigned radix) override;
    bool isRegisterNotMemory() const override { return registerFlag; }
    bool isfp() const override { return floatingFlag; }

    bool registerFlag = false;
    bool floatingFlag = false;
};

class RegistersWindowBitFieldListItem : public BitFieldListItem, public Radix
{
public:
    using BitFieldListItem::BitFieldListItem;
    QString formatValue() const override;
    void setRadix(unsigned radix) override;
};

// A field with named values, or a one-bit field ("False", "True"): shown by its value's name,
// whatever the radix.
class RegistersWindowControllerListItem : public BitFieldControllerListItem
{
public:
    using BitFieldControllerListItem::BitFieldControllerListItem;
};

class RegistersWindowListView : public BitFieldListView
{
public:
    explicit RegistersWindowListView(QWidget *parent);
    // The debugger's word size in bytes (4 without a debugger).
    static unsigned wordSize();

protected:
    BitFieldListViewItem *mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after,
                                                 unsigned address, unsigned size, const char *name,
                                                 BitFieldRegisterAccess access) override;
    QTreeWidgetItem *mkBitFieldControllerListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after, unsigned offset,
                                                  unsigned width, const char *name, BitFieldRegisterAccess access,
                                                  unsigned valueCount, const BitFieldValues *values, unsigned offset2,
                                                  unsigned width2) override;
    QTreeWidgetItem *mkBitFieldListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after, unsigned offset,
                                        unsigned width, const char *name, BitFieldRegisterAccess access) override;
};

class RegistersWindow : public DisplayWindow, public SessionObject
{
    Q_OBJECT

public:
    // Where the groups come from. The defaults read the installation's
    // targets/cpu_registers.xml, the memory map the build rules use for the project's link and
    // the project's build properties; tests replace them.
    struct GroupSources
    {
        std::function<QString()> cpuRegistersPath;
        std::function<std::shared_ptr<MemoryMap>(ProjectElement *project, const QString &configuration)> memoryMap;
        std::function<std::optional<QString>(ProjectElement *project, const QString &configuration,
                                             const QString &saveName)>
            projectSetting;
    };
    static void setGroupSources(GroupSources sources);
    static GroupSources defaultGroupSources();

    RegistersWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                    const QString &objectName, Qt::WindowFlags flags = {});
    ~RegistersWindow() override;

    QString dockSite(const QString &perspective) const override;
    void update() override;
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    bool canformat() override { return true; }
    QStringList format() override;

    // SessionObject.
    void resetSession() override;
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;

    // The row at a node path's levels, searched from first and its following siblings; null
    // when a level has no row of that text.
    static QTreeWidgetItem *findNode(QTreeWidgetItem *first, const QStringList &texts, int depth = 0);
    void setRadixes(const QStringList &paths, unsigned radix);
    // Records the state of first, its following siblings and their rows into the row lists.
    void saveNodeInfo(QTreeWidgetItem *first, const QString &parentPath);

    RegistersWindowListView *listView() const { return m_list; }
    RegisterSessionState &state() { return m_state; }
    const RegisterCatalogue &catalogue() const { return m_catalogue; }
    QToolButton *groupsButton() const { return m_groupsButton; }
    OmbrelPopupMenu *groupsPopup() const { return m_groupsPopup; }
    OmbrelPopupMenu *contextMenu() const { return m_contextMenu; }
    QWidget *groupsPage() const { return m_groupsPage; }
    // The switches of the groups popup, in popup order.
    QList<CheckSlider *> switches() const { return m_switches; }
    CheckSlider *groupSwitch(const QString &name) const;
    QWidget *infoFrame() const { return m_infoFrame; }
    TextIconLabel *infoLabel() const { return m_infoLabel; }
    QString infoText() const { return m_infoText; }
    OmbrelToolButton *unhideButton() const { return m_unhideButton; }
    // 0..5 Binary, Octal, Unsigned, Hexadecimal, Decimal, Character; 6 Force Read, 7 Refresh,
    // 8 Locate Memory, 9 Add To Watch, 10 Properties, 11 Filter Registers.
    OmbrelAction *action(int index) const { return m_actions[index]; }
    // Shows or removes the named group as a click on its switch does.
    void toggleGroup(const QString &name);

private Q_SLOTS:
    void popUpRegisterGroupsMenu();
    void selectionChanged(QTreeWidgetItem *item);
    void onRightButtonPressed(QTreeWidgetItem *item, const QPoint &pos, int col);
    void showAsBinary(bool on);
    void showAsOctal(bool on);
    void showAsDecimal(bool on);
    void showAsUnsigned(bool on);
    void showAsHexadecimal(bool on);
    void showAsAscii(bool on);
    void forceRead();
    void refresh();
    void locateMemory();
    void addToWatch();
    void properties();
    void filterToggled(bool on);
    void sliderClicked();
    void unhide();
    void updateInfoFrame();

private:
    void showAs(bool on, unsigned radix);
    void addRows(const QList<RegisterRowStep> &steps);
    void addGroupRows(const QString &name);
    void buildGroupsPage();
    RegistersWindowListViewItem *selectedRegister() const;
    static void makePropertyClasses();

    ProjectElement *m_project = nullptr;
    QString m_configuration;
    RegisterCatalogue m_catalogue;
    RegisterSessionState m_state;
    RegistersWindowListView *m_list = nullptr;
    QToolButton *m_groupsButton = nullptr;
    OmbrelPopupMenu *m_groupsPopup = nullptr;
    QWidget *m_groupsPage = nullptr;
    QList<CheckSlider *> m_switches;
    CheckSlider *m_clickedSwitch = nullptr;
    OmbrelPopupMenu *m_contextMenu = nullptr;
    OmbrelAction *m_actions[12] = {};
    QActionGroup *m_radixGroup = nullptr;
    QWidget *m_infoFrame = nullptr;
    TextIconLabel *m_infoLabel = nullptr;
    QString m_infoText;
    OmbrelToolButton *m_unhideButton = nullptr;

public:
    static PropertyClass *m_propertyBitSizeClass;
    static PropertyClass *m_propertyBitOffsetClass;
    static PropertyClass *m_propertyBitfieldDescriptionClass;
    static PropertyClass *m_propertyBitfieldNameClass;
    static PropertyClass *m_propertyAccessClass;
    static PropertyClass *m_propertySizeClass;
    static PropertyClass *m_propertyAddressClass;
    static PropertyClass *m_propertyDescriptionClass;
    static PropertyClass *m_propertyNameClass;
};

// The four registers windows of the IDE (made by its start-up; null until then).
extern RegistersWindow *registerWindows[4];

class SessionManager;
// Makes the four windows ("Registers &1" to "Registers &4", "Registers1Window" to
// "Registers4Window") with the parent into registerWindows, registered with the session manager
// under "Register1" to "Register4" when one is given.
void createRegistersWindows(QWidget *parent, SessionManager *sessions);
