/*
 * Shows the target's registers as a tree of groups, registers and bit fields whose values can be
 * read, edited and shown in six formats. start() fills a catalogue from the group sources, builds
 * the popup of group switches, adds the rows of the visible groups and then puts back expansion,
 * pins and formats from the session state. update() reads values while a target is connected and a
 * frame is selected; otherwise reset() copies the row state back into the session state and
 * empties the list. Group names tie popup, catalogue and state together, and slash-joined paths of
 * row texts identify single rows between runs. Selection drives the rest: it checks the matching
 * format action, enables the commands that fit the row and fills the property view.
 */
#include "ide/targetviews/RegistersWindow.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/StandardBuildSystem.h"
#include "debugger/symdbgif.h"
#include "foundation/QTxHost.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/core/RegisterFormat.h"
#include "project/MemoryMap.h"
#include "project/ProjectSystem.h"
#include "project/SessionManager.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/CheckSlider.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QActionGroup>
#include <QDomDocument>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <vector>

// Filled by createRegistersWindows; a window's destructor sets its slot back to null, so a reader
// has to expect null both before creation and after a window is gone.
RegistersWindow *registerWindows[4] = {};

// Makes the four windows. The number in a name is i + 1, so i = 0 gives the title "Registers &1",
// the name "Registers1Window" and the session key "Register1". dockSite compares against this
// title, so the two have to change together. With null sessions the windows are made but not
// registered for saving.
void createRegistersWindows(QWidget *parent, SessionManager *sessions)
{
    QPixmap *(*const icons[4])() = {getDebugRegisters1Pixmap, getDebugRegisters2Pixmap, getDebugRegisters3Pixmap,
                                    getDebugRegisters4Pixmap};
    for (int i = 0; i < 4; ++i) {
        QPixmap *icon = icons[i]();
        registerWindows[i] = new RegistersWindow(QStringLiteral("Registers &%1").arg(i + 1), icon ? *icon : QPixmap(),
                                                 QStringLiteral("Registers%1Window").arg(i + 1), parent,
                                                 QStringLiteral("$ide_register_window"));
        if (sessions)
            sessions->registerObject(registerWindows[i], QStringLiteral("Register%1").arg(i + 1));
    }
}

// Shared by the register windows and made once, when the first window is constructed.
// selectionChanged pairs them with texts to fill the property view.
PropertyClass *RegistersWindow::m_propertyBitSizeClass = nullptr;
PropertyClass *RegistersWindow::m_propertyBitOffsetClass = nullptr;
PropertyClass *RegistersWindow::m_propertyBitfieldDescriptionClass = nullptr;
PropertyClass *RegistersWindow::m_propertyBitfieldNameClass = nullptr;
PropertyClass *RegistersWindow::m_propertyAccessClass = nullptr;
PropertyClass *RegistersWindow::m_propertySizeClass = nullptr;
PropertyClass *RegistersWindow::m_propertyAddressClass = nullptr;
PropertyClass *RegistersWindow::m_propertyDescriptionClass = nullptr;
PropertyClass *RegistersWindow::m_propertyNameClass = nullptr;

namespace {

// A getter may return null; an empty pixmap then stands in, so callers can build a QIcon without
// testing.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// The defaults are built at the first call rather than during static initialisation, and the
// reference lets setGroupSources replace the whole set in place.
RegistersWindow::GroupSources &sources()
{
    static RegistersWindow::GroupSources s = RegistersWindow::defaultGroupSources();
    return s;
}

// Can be null, so callers test the result before using it.
SymbolicDebuggerInterface *theDebugger()
{
    return debugViewsHostInstance()->debugger();
}

// The radixes of the six radix actions, in action order.
constexpr unsigned actionRadix[6] = {2, 8, 11, 16, 10, 1};

// Builds the key under which the session state remembers a row: the texts of column 0 from the
// group down, joined by slashes. A row "R0" under the path "CPU" gives "CPU/R0"; a top-level row
// gives its own text. Changing a row's text therefore loses its saved state.
QString nodePath(const QString &parentPath, const QTreeWidgetItem *row)
{
    return parentPath.isEmpty() ? row->text(0) : parentPath + QLatin1Char('/') + row->text(0);
}

// The rows from first on among its siblings.
QList<QTreeWidgetItem *> siblingsFrom(QTreeWidgetItem *first)
{
    // The result is a copy of the pointers, so a caller may recurse into children while going
    // through it. A null first row, as from an empty list, gives an empty result, which is what
    // lets findNode and saveNodeInfo be called without a test.
    QList<QTreeWidgetItem *> out;
    if (!first)
        return out;
    if (QTreeWidgetItem *parent = first->parent()) {
        for (int i = parent->indexOfChild(first); i < parent->childCount(); ++i)
            out << parent->child(i);
    } else if (QTreeWidget *view = first->treeWidget()) {
        // indexOfTopLevelItem gives -1 for an item that is not at the top level; the i >= 0 test
        // ends the loop at once in that case.
        for (int i = view->indexOfTopLevelItem(first); i >= 0 && i < view->topLevelItemCount(); ++i)
            out << view->topLevelItem(i);
    }
    return out;
}

// Visits a row before its children, and a row's children before its next sibling. The row is used
// again after f returns, to reach its children, so f must not delete it.
template <class F> void forEachRow(QTreeWidget *view, F &&f)
{
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
        f(row);
        for (int i = 0; i < row->childCount(); ++i)
            walk(row->child(i));
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        walk(view->topLevelItem(i));
}

} // namespace

// ---- Rows ------------------------------------------------------------------------------------

RegistersWindowListViewItem::RegistersWindowListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after,
                                                         unsigned address, unsigned size, const char *name,
                                                         BitFieldRegisterAccess access)
    : BitFieldListViewItem(group, after, address, size, name, access)
{
}

// Sends an edited value to the target through changeTarget, with a second callback that shows the
// error text when there is one. Without a debugger the edit is dropped.
void RegistersWindowListViewItem::writeRegister(unsigned address, unsigned size, unsigned long long value)
{
    // A device register's write waits on the target's worker over a probe; the rows are
    // shown again once it is done.
    if (SymbolicDebuggerInterface *d = theDebugger()) {
        Frame *frame = debugViewsHostInstance()->selectedFrame();
        // Copied to a local so that the lambda holds plain values and not this row: the work may
        // run later, and the row can be deleted by a reset() or by switching its group off in the
        // meantime.
        const bool isRegister = registerFlag;
        debugViewsHostInstance()->changeTarget(
            [d, frame, address, size, value, isRegister] { d->setRegisterValue(frame, address, size, value, isRegister); },
            [](const QString &error) { debugViewsHostInstance()->showError(error); });
    }
}

// Gives false without a debugger, and value is then left as the caller set it, because the call on
// the right is not made.
bool RegistersWindowListViewItem::readRegister(unsigned address, unsigned size, unsigned long long &value)
{
    SymbolicDebuggerInterface *d = theDebugger();
    return d && d->getRegisterValue(debugViewsHostInstance()->selectedFrame(), address, size, registerFlag, value);
}

// Turns the stored value into text by the row's own radix. Two radix codes are not number bases:
// 11 stands for unsigned decimal and 1 for characters, while 10 is signed decimal.
QString RegistersWindowListViewItem::formatValue() const
{
    return RegisterFormat::registerText(value, size, m_radix, floatingFlag);
}

// The inverse of formatValue: typed text is read in the radix the row is showing, with the same
// size and floating flag, so both have to be changed together.
unsigned long long RegistersWindowListViewItem::fromStr(const QString &text) const
{
    return RegisterFormat::registerFromText(text, m_radix, size, floatingFlag);
}

// The radix is kept even when there is no value yet, and formatValue uses it once there is one.
// The text is rewritten only for a row with a value, so a register that has not been read does not
// show a number.
void RegistersWindowListViewItem::setRadix(unsigned radix)
{
    m_radix = radix;
    if (hasValue)
        BitFieldListView::setRowText(this, 1, formatValue());
}

QString RegistersWindowBitFieldListItem::formatValue() const
{
    return RegisterFormat::fieldText(value, size, m_radix);
}

// Rewrites the text at once, without the hasValue test that a register row makes.
void RegistersWindowBitFieldListItem::setRadix(unsigned radix)
{
    m_radix = radix;
    BitFieldListView::setRowText(this, 1, formatValue());
}

RegistersWindowListView::RegistersWindowListView(QWidget *parent) : BitFieldListView(parent)
{
    setBranchStyle(0x800);
}

// The debugger's word size in bytes, or 4 when there is no debugger. It sizes registers that come
// without a size and decides which registers addToWatch watches as plain unsigned.
unsigned RegistersWindowListView::wordSize()
{
    SymbolicDebuggerInterface *d = theDebugger();
    return d ? unsigned(d->getWordSizeInBytes()) : 4u;
}

// The row factories return this window's own row types, which carry a radix; addRows relies on
// that when it casts the last register row. A size of 0 means a register of the word size, so on a
// debugger with 4-byte words it becomes 4 here and later code sees a real size.
BitFieldListViewItem *RegistersWindowListView::mkBitFieldListViewItem(RegisterGroupListItem *group,
                                                                      QTreeWidgetItem *after, unsigned address,
                                                                      unsigned size, const char *name,
                                                                      BitFieldRegisterAccess access)
{
    return new RegistersWindowListViewItem(group, after, address, size == 0 ? wordSize() : size, name, access);
}

QTreeWidgetItem *RegistersWindowListView::mkBitFieldControllerListItem(BitFieldListViewItem *reg,
                                                                       QTreeWidgetItem *after, unsigned offset,
                                                                       unsigned width, const char *name,
                                                                       BitFieldRegisterAccess access,
                                                                       unsigned valueCount,
                                                                       const BitFieldValues *values, unsigned offset2,
                                                                       unsigned width2)
{
    return new RegistersWindowControllerListItem(reg, after, offset, width, name, access, valueCount, values, offset2,
                                                 width2);
}

QTreeWidgetItem *RegistersWindowListView::mkBitFieldListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after,
                                                             unsigned offset, unsigned width, const char *name,
                                                             BitFieldRegisterAccess access)
{
    return new RegistersWindowBitFieldListItem(reg, after, offset, width, name, access);
}

// ---- Group sources ---------------------------------------------------------------------------

RegistersWindow::GroupSources RegistersWindow::defaultGroupSources()
{
    // Builds the sources used unless setGroupSources replaces them: the path of the CPU register
    // file, the project's memory map and a lookup of project settings.
    GroupSources s;
    s.cpuRegistersPath = [] { return QTx::rootDirectory() + QStringLiteral("/targets/cpu_registers.xml"); };
    s.memoryMap = [](ProjectElement *project, const QString &configuration) -> std::shared_ptr<MemoryMap> {
        // The cast gives null when there is no build system or it is of another kind; the result
        // is then no memory map, and the window has just the groups of the CPU register file.
        auto *rules = dynamic_cast<StandardBuildSystem *>(buildSystem);
        QString path;
        if (!rules || !project || !rules->useMemoryMapFileForLink(project, configuration, path))
            return nullptr;
        // path was filled in by useMemoryMapFileForLink in the condition above, so that call has
        // to come first.
        return rules->getMemoryMapFileForLink(project, configuration, path);
    };
    s.projectSetting = [](ProjectElement *project, const QString &configuration,
                          const QString &saveName) -> std::optional<QString> {
        // Two kinds of "nothing" are told apart: nullopt says that no property has this name,
        // while an empty string says that the property exists but there is no project to ask for
        // its value.
        PropertyClass *property = BuildSystem::findPropertyClass(saveName);
        if (!property)
            return std::nullopt;
        if (!projectSystem || !project)
            return QString();
        return projectSystem->settingFor(project, property, configuration);
    };
    return s;
}

// Replaces the whole set, so a member left empty turns that source off; start() tests each one
// before calling it. Rows already on show stay as they are until the next start().
void RegistersWindow::setGroupSources(GroupSources s)
{
    sources() = std::move(s);
}

// ---- The window ------------------------------------------------------------------------------

void RegistersWindow::makePropertyClasses()
{
    // m_propertyNameClass serves as the mark that the classes exist, which is why it is assigned
    // last. A class added to this function belongs before it.
    if (m_propertyNameClass)
        return;
    auto make = [](const char *save, const char *group, const char *shortText, const char *longText) {
        return new PropertyClass(QString::fromLatin1(save), PropertyClass::String, QString(), QString::fromLatin1(group),
                                 QString::fromLatin1(shortText), QString::fromLatin1(longText));
    };
    // The save names "name" and "description" occur twice, once for bit fields and once for
    // registers; it is the group text that differs, so the pairs cannot be merged.
    m_propertyBitSizeClass = make("bitsize", "BitField Properties", "Bit Size", "The number of bits in the bitfield.");
    m_propertyBitOffsetClass = make("bitoffset", "BitField Properties", "Bit Offset", "The bit offset of the bitfield.");
    m_propertyBitfieldDescriptionClass =
        make("description", "BitField Properties", "Description", "The description of the bitfield.");
    m_propertyBitfieldNameClass = make("name", "BitField Properties", "(Name)", "The name of the bitfield.");
    m_propertyAccessClass = make("access", "Register Properties", "Access", "Access the debugger has to the register.");
    m_propertySizeClass = make("size", "Register Properties", "Size", "The size of the register.");
    m_propertyAddressClass = make("address", "Register Properties", "Address", "The address of the register.");
    m_propertyDescriptionClass =
        make("description", "Register Properties", "Description", "The description of the register.");
    m_propertyNameClass = make("name", "Register Properties", "(Name)", "The name of the register.");
}

RegistersWindow::RegistersWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                                 const QString &objectName, Qt::WindowFlags flags)
    : DisplayWindow(title, icon, name, parent, objectName, flags, true)
{
    makePropertyClasses();

    struct ActionText
    {
        const char *text, *menuText;
        QPixmap *(*icon)();
        const char *statusTip;
        bool toggle;
    };
    // The position in this table is the action's identity throughout the class. Indices 0 to 5 are
    // the formats and must match the order of actionRadix; 6 to 10 are the commands that
    // selectionChanged enables one by one; 11 is the filter that updateInfoFrame asks for its
    // state. Inserting an entry means changing all of those places.
    static const ActionText texts[12] = {
        {"Binary", "&Binary", getViewBase2Pixmap, "Show the selected item as binary.", true},
        {"Octal", "&Octal", getViewBase8Pixmap, "Show the selected item as octal.", true},
        {"Unsigned", "&Unsigned", getViewBase10Pixmap, "Show as the selected item as unsigned decimal.", true},
        {"Hexadecimal", "&Hexadecimal", getViewBase16Pixmap, "Show the selected item as hexadecimal.", true},
        {"Decimal", "&Decimal", getViewSignedPixmap, "Show the selected item as decimal.", true},
        {"Character", "&Character", getViewAsciiPixmap, "Show the selected item as a character.", true},
        {"Force Read", "Force &Read", getEditGoToPixmap, "Read the register overriding the access property.", false},
        {"Refresh", "Re&fresh", getBlueCircleRefreshPixmap, "Refresh the register group.", false},
        {"Locate Memory", "Locate Memor&y", getDebugLocateMemoryPixmap, "Locate the memory window to selected register.",
         false},
        {"Add To Watch", "Add To &Watch", getDebugAddToWatchPixmap, "Add register to the active watch window.", false},
        {"Properties", "Pr&operties", getViewPropertiesPixmap, nullptr, false},
        {"Filter Registers", "Filter Registers", getToolFilterPixmap, "Filter registers", true},
    };
    // In an exclusive group a change of format toggles two actions, the old one off and the new
    // one on. Both reach showAs, which ignores the first.
    m_radixGroup = new QActionGroup(this);
    m_radixGroup->setExclusive(true);
    for (int i = 0; i < 12; ++i) {
        m_actions[i] = new OmbrelAction(QString::fromLatin1(texts[i].text), QIcon(image(texts[i].icon)),
                                        QString::fromLatin1(texts[i].menuText), QKeySequence(), this, nullptr,
                                        texts[i].toggle);
        m_actions[i]->setCheckable(texts[i].toggle);
        if (texts[i].statusTip)
            m_actions[i]->setStatusTip(QString::fromLatin1(texts[i].statusTip));
        if (i < 6)
            m_radixGroup->addAction(m_actions[i]);
    }
    // Hexadecimal is checked before the signals are connected, so showAs does not run here, where
    // the list it asks for the current row has not been made yet.
    m_actions[3]->setChecked(true);
    connect(m_actions[0], &QAction::toggled, this, &RegistersWindow::showAsBinary);
    connect(m_actions[1], &QAction::toggled, this, &RegistersWindow::showAsOctal);
    connect(m_actions[2], &QAction::toggled, this, &RegistersWindow::showAsUnsigned);
    connect(m_actions[3], &QAction::toggled, this, &RegistersWindow::showAsHexadecimal);
    connect(m_actions[4], &QAction::toggled, this, &RegistersWindow::showAsDecimal);
    connect(m_actions[5], &QAction::toggled, this, &RegistersWindow::showAsAscii);
    connect(m_actions[6], &QAction::triggered, this, &RegistersWindow::forceRead);
    connect(m_actions[7], &QAction::triggered, this, &RegistersWindow::refresh);
    connect(m_actions[8], &QAction::triggered, this, &RegistersWindow::locateMemory);
    connect(m_actions[9], &QAction::triggered, this, &RegistersWindow::addToWatch);
    connect(m_actions[10], &QAction::triggered, this, &RegistersWindow::properties);
    connect(m_actions[11], &QAction::toggled, this, &RegistersWindow::filterToggled);

    // The tool strip: groups, the four integer radixes, decimal and character, the commands,
    // and the filter at the right.
    WidgetStrip *strip = toolbar();
    m_groupsButton = new QToolButton(strip);
    m_groupsButton->setObjectName(QStringLiteral("register-groups-button"));
    m_groupsButton->setText(QStringLiteral("Register Groups"));
    m_groupsButton->setIcon(QIcon(image(getWindowRevealToolbarPixmap)));
    m_groupsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_groupsButton->setAutoRaise(true);
    m_groupsButton->setToolTip(QStringLiteral("Select the register groups to display"));
    m_groupsButton->setStatusTip(QStringLiteral("Groups"));
    // Stays disabled until start() has built the page of switches; reset() disables it again,
    // since switching a group on needs a loaded catalogue.
    m_groupsButton->setEnabled(false);
    connect(m_groupsButton, &QToolButton::pressed, this, &RegistersWindow::popUpRegisterGroupsMenu);
    strip->addWidget(m_groupsButton);
    // The tool buttons take icon, enabled state and check mark from their action, so strip and
    // context menu stay in step without further code.
    auto button = [strip](QAction *a) {
        auto *b = new QToolButton(strip);
        b->setAutoRaise(true);
        b->setDefaultAction(a);
        strip->addWidget(b);
    };
    strip->addSeparator();
    for (int i : {0, 1, 2, 3})
        button(m_actions[i]);
    strip->addSeparator();
    for (int i : {4, 5})
        button(m_actions[i]);
    strip->addSeparator();
    for (int i : {6, 7, 8, 9, 10})
        button(m_actions[i]);
    strip->addSeparator();
    strip->addStretch(1);
    button(m_actions[11]);

    m_groupsPopup = new OmbrelPopupMenu(this, "register-groups-popup");

    m_contextMenu = new OmbrelPopupMenu(this, "registers-context-menu");
    // The menu lists the formats in an order of its own: binary, octal, decimal, hexadecimal,
    // unsigned, character. The numbers are still indices into m_actions.
    for (int i : {0, 1, 4, 3, 2, 5})
        m_contextMenu->addAction(m_actions[i]);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_actions[6]);
    m_contextMenu->addAction(m_actions[7]);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_actions[8]);
    m_contextMenu->addAction(m_actions[9]);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_actions[10]);

    // The info frame above the list: how many registers the filter hides, and Unhide.
    m_infoFrame = new QWidget(this);
    m_infoFrame->setObjectName(QStringLiteral("filtered-registers-frame"));
    m_infoFrame->setBackgroundRole(QPalette::Base);
    m_infoFrame->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_infoFrame);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(5);
    m_infoLabel = new TextIconLabel(m_infoFrame, "filtered-registers-warning-label");
    m_infoLabel->setIconSet(0, image(getSmallInfoIconPixmap));
    m_infoLabel->setBackgroundRole(QPalette::Base);
    m_infoLabel->setIconAlignment(Qt::AlignLeft);
    row->addWidget(m_infoLabel, 100);
    m_unhideButton = new OmbrelToolButton(OmbrelLinearGradient(33), OmbrelLinearGradient(14), QStringLiteral("Unhide"),
                                          m_infoFrame);
    connect(m_unhideButton, &QAbstractButton::clicked, this, &RegistersWindow::unhide);
    row->addWidget(m_unhideButton);
    // Hidden at first; updateInfoFrame decides from then on whether it shows.
    m_infoFrame->hide();
    frameLayout()->addWidget(m_infoFrame);

    m_list = new RegistersWindowListView(this);
    m_list->setObjectName(QStringLiteral("registers-list-view"));
    // Column 2 holds the push pins and is visible only while the filter action is checked; see
    // filterToggled.
    m_list->setColumnHidden(2, true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    setControlledListView(m_list, QStringLiteral("No registers selected"));
    frameLayout()->addWidget(m_list, 100);
    setFocusProxy(m_list);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { selectionChanged(current); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *item = m_list->itemAt(at);
        onRightButtonPressed(item, m_list->viewport()->mapToGlobal(at), item ? m_list->columnAt(at.x()) : -1);
    });
    // Pinning or unpinning a register changes both the number of hidden registers and which rows
    // are visible.
    connect(m_list, &BitFieldListView::pinToggled, this, &RegistersWindow::updateInfoFrame);
    // Sets the actions for an empty selection. It has to follow the creation of the actions, whose
    // enabled state it changes.
    selectionChanged(nullptr);
}

// Clears the slot so that registerWindows does not keep a pointer to a deleted window.
RegistersWindow::~RegistersWindow()
{
    for (RegistersWindow *&w : registerWindows)
        if (w == this)
            w = nullptr;
}

QString RegistersWindow::dockSite(const QString &perspective) const
{
    // The title carries a mnemonic, "Registers &1", so the ampersand is taken out before
    // comparing. Only this window in the "Debug" perspective gets the site with the leading caret.
    const bool first = QString(windowTitle()).remove(QLatin1Char('&')) == QLatin1String("Registers 1");
    return first && perspective == QLatin1String("Debug") ? QStringLiteral("^DockRightBottom")
                                                          : QStringLiteral("DockRightBottom");
}

// Finds a switch by its text, which is the group's name. Null when the popup has no such switch,
// as before the first start().
CheckSlider *RegistersWindow::groupSwitch(const QString &name) const
{
    for (CheckSlider *s : m_switches)
        if (s->text() == name)
            return s;
    return nullptr;
}

// Replays the catalogue's steps in order: a group step adds a group, a register step adds a
// register with its fields and named values.
void RegistersWindow::addRows(const QList<RegisterRowStep> &steps)
{
    for (const RegisterRowStep &step : steps) {
        if (step.isGroup) {
            m_list->addRegisterGroup(step.group.constData());
            continue;
        }
        const RegisterInfo &r = step.reg;
        // The records point into the steps, which outlive the call.
        std::vector<std::vector<BitFieldValues>> values;
        // fields holds plain pointers into values and into the step's strings, so both have to
        // live until addRegister returns.
        std::vector<BitFields> fields;
        values.reserve(size_t(r.fields.size()));
        for (const RegisterFieldInfo &f : r.fields) {
            std::vector<BitFieldValues> &v = values.emplace_back();
            for (const auto &named : f.values)
                v.push_back({named.first.constData(), int32_t(named.second)});
            // v.data() is taken only after v is full, because push_back may move the buffer. A
            // field with two named values is passed with count 2 and a pointer to the first of
            // them. An empty description goes in as null.
            fields.push_back({f.name.constData(), f.description.isEmpty() ? nullptr : f.description.constData(), f.offset,
                              f.width, 0, 0, unsigned(v.size()), v.data()});
        }
        m_list->addRegister(r.number, r.name.constData(), r.description.isEmpty() ? nullptr : r.description.constData(),
                            BitFieldRegisterAccess(r.access), r.size, unsigned(fields.size()), fields.data());
        if (auto *row = dynamic_cast<RegistersWindowListViewItem *>(m_list->lastRegister())) {
            // The flags are set once the row exists, as the row factory has no parameters for
            // them. registerFlag says how the row's address is meant: the debugger gets it with
            // reads and writes, and a row without it shows an address property and can be located
            // in memory.
            row->registerFlag = r.isRegister;
            row->floatingFlag = r.floating;
            // New registers start pinned, that is visible; start() afterwards unpins those the
            // session state lists as hidden.
            row->setPinDown(true);
        }
    }
}

void RegistersWindow::addGroupRows(const QString &name)
{
    // The CPU register file is asked first; a name it does not have is looked up in the memory
    // map.
    if (m_catalogue.hasXmlGroup(name))
        addRows(m_catalogue.xmlRows(name));
    else
        addRows(m_catalogue.memoryMapRows(name));
}

// Rebuilds the popup from the catalogue and, in the same pass, adds the rows of the groups that
// are switched on. start() therefore has to clear the list and load the catalogue before calling
// it.
void RegistersWindow::buildGroupsPage()
{
    m_groupsPopup->clear();
    // The pointers belong to switches on the page being replaced, so they must not outlive it
    // here; groupSwitch would otherwise compare texts of old switches.
    m_switches.clear();
    m_groupsPage = new QWidget(m_groupsPopup);
    m_groupsPage->setObjectName(QStringLiteral("register-groups-page"));
    m_groupsPage->setBackgroundRole(QPalette::Base);
    m_groupsPage->setAutoFillBackground(true);
    auto *page = new QHBoxLayout(m_groupsPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(5);
    page->addSpacing(5);

    QStringList ordered = m_catalogue.memoryMapGroupNames();
    // The names are put in order before findGroups divides them, so its result is based on the
    // sorted list.
    RegisterGroups::naturalOrder(ordered);
    const QList<QStringList> columns =
        RegisterGroups::popupColumns(m_catalogue.xmlGroupNames(), RegisterGroups::findGroups(ordered));
    bool firstColumn = true;
    for (const QStringList &column : columns) {
        // The processor's groups open the first column; every memory-map column follows a
        // vertical line.
        if (!(firstColumn && !m_catalogue.xmlGroupNames().isEmpty())) {
            // Only a first column that holds processor groups goes without a line. Three columns
            // get two lines when there are processor groups and three when there are none.
            auto *line = new QFrame(m_groupsPage);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            page->addWidget(line);
        }
        firstColumn = false;
        auto *v = new QVBoxLayout;
        v->setContentsMargins(5, 5, 5, 5);
        v->setSpacing(0);
        for (const QString &name : column) {
            // A null name, not merely an empty one, marks a break in the column and is drawn as a
            // horizontal line; it gets no switch.
            if (name.isNull()) {
                auto *line = new QFrame(m_groupsPage);
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Sunken);
                v->addWidget(line);
                continue;
            }
            auto *s = new CheckSlider(name, m_groupsPage);
            // sliderClicked takes no argument, so the switch is handed over in m_clickedSwitch
            // just before the call.
            connect(s, &QAbstractButton::clicked, this, [this, s] {
                m_clickedSwitch = s;
                sliderClicked();
            });
            m_switches << s;
            v->addWidget(s);
            // Rows are added in the order of the popup, column by column, and not in the order in
            // which the groups were switched on.
            if (m_state.visibleGroups.contains(name)) {
                s->setSwitch(true);
                addGroupRows(name);
            }
        }
        v->addStretch(100);
        page->addLayout(v);
    }
    page->addSpacing(5);
    // Two passes give the switches one common width across the columns: hints of 80 and 120 pixels
    // make both at least 120 wide.
    int widest = 0;
    for (CheckSlider *s : std::as_const(m_switches))
        widest = std::max(widest, s->sizeHint().width());
    for (CheckSlider *s : std::as_const(m_switches))
        s->setMinimumWidth(widest);
    // A QWidgetAction takes ownership of its default widget, so the page goes away together with
    // the action.
    auto *holder = new QWidgetAction(m_groupsPopup);
    holder->setDefaultWidget(m_groupsPage);
    m_groupsPopup->addAction(holder);
}

// Runs in a fixed order: empty the list, give the catalogue its services, load the CPU groups and
// then the memory map, build popup and rows, and restore the row state. Restoring comes after
// building because it looks rows up by path.
void RegistersWindow::start(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::start(project, configuration);
    m_project = project;
    m_configuration = configuration;

    m_list->clear();
    m_catalogue.clear();
    SymbolicDebuggerInterface *debugger = theDebugger();
    RegisterCatalogue::Services services;
    // Register 0 is the answer when there is no debugger.
    services.registerNumber = [debugger](const QString &name) { return debugger ? debugger->getRegisterNumber(name) : 0u; };
    // sources() is asked at the time of the call, so a set replaced later is used even by a
    // catalogue loaded before.
    services.projectSetting = [project, configuration](const QString &saveName) -> std::optional<QString> {
        if (!sources().projectSetting)
            return std::nullopt;
        return sources().projectSetting(project, configuration, saveName);
    };
    m_catalogue.setServices(std::move(services));
    if (sources().cpuRegistersPath)
        m_catalogue.loadCpuRegisters(sources().cpuRegistersPath(), m_state.sessionReset, m_state.visibleGroups,
                                     m_state.openNodes);
    if (sources().memoryMap)
        m_catalogue.addMemoryMap(sources().memoryMap(project, configuration), m_state.sessionReset,
                                 m_state.visibleGroups, m_state.openNodes);
    buildGroupsPage();

    // The rows as the last session left them.
    QTreeWidgetItem *first = m_list->topLevelItem(0);
    // Paths whose row no longer exists are skipped, since findNode gives null for them; the same
    // goes for the two loops below. With no rows at all, first is null and nothing is found.
    for (const QString &path : std::as_const(m_state.openNodes))
        if (QTreeWidgetItem *row = findNode(first, RegisterSessionState::splitPath(path)))
            row->setExpanded(true);
    // This only takes the pin out. The row itself is hidden by updateInfoFrame at the end, which
    // therefore has to run after this loop.
    for (const QString &path : std::as_const(m_state.hiddenNodes))
        if (auto *row = dynamic_cast<BitFieldListViewItem *>(findNode(first, RegisterSessionState::splitPath(path))))
            row->setPinDown(false);
    for (const RegisterSessionState::RadixPaths &r : m_state.radixLists())
        setRadixes(*r.paths, r.radix);

    m_groupsButton->setEnabled(true);
    // Cleared only now, after both loads have been given the flag. The next start() then keeps the
    // session state unless resetSession is called again.
    m_state.sessionReset = false;
    updateInfoFrame();
}

void RegistersWindow::update()
{
    DisplayWindow::update();
    m_list->setEmptyMessage(QStringLiteral("No registers selected"));
    DebugViewsHost *host = debugViewsHostInstance();
    // Reading needs a connected target and a selected frame. Without either the rows are removed,
    // after their state is saved, and come back with the next start().
    if (host->targetIsConnected() && host->selectedFrame())
        m_list->update();
    else
        reset();
}

// Saves the state of the rows, then empties the window. The order matters, as the state is read
// from the rows themselves.
void RegistersWindow::reset()
{
    DisplayWindow::reset();
    // With an empty list there is nothing to save, and clearing the lists anyway would lose what
    // an earlier reset() stored. reset() can come several times in a row, because update() calls
    // it at each refresh without a target.
    if (m_list->topLevelItemCount() > 0) {
        // saveNodeInfo only appends, so the old paths have to go first or they would pile up.
        m_state.clearRowLists();
        saveNodeInfo(m_list->topLevelItem(0), QString());
    }
    m_list->clear();
    m_groupsButton->setEnabled(false);
    m_project = nullptr;
    m_infoFrame->hide();
}

// Gives one line per register, such as "R0=5" for a register R0 showing 5, in the format each row
// is set to. Bit fields are left out because only the direct children of groups are visited;
// registers hidden by their pin are included.
QStringList RegistersWindow::format()
{
    QStringList lines;
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (dynamic_cast<BitFieldListViewItem *>(group->child(i)))
                lines << group->child(i)->text(0) + QLatin1Char('=') + group->child(i)->text(1);
    }
    return lines;
}

// ---- Session state ---------------------------------------------------------------------------

void RegistersWindow::resetSession()
{
    // Only sets a flag; the next start() passes it to the catalogue and clears it.
    m_state.sessionReset = true;
}

void RegistersWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    // Writes the stored state and does not look at the rows. Visible groups are current, as
    // toggleGroup updates them directly; expansion, pins and formats are those of the last
    // reset().
    m_state.save(document, element);
}

void RegistersWindow::loadSession(QDomDocument &, QDomElement &element)
{
    // The loaded state reaches the rows at the next start().
    m_state.load(element);
}

// Follows a split path one level per call. For "CPU", "R0" it finds the row "CPU" among the
// siblings of first, then looks for "R0" from that row's first child on. An empty path gives null.
QTreeWidgetItem *RegistersWindow::findNode(QTreeWidgetItem *first, const QStringList &texts, int depth)
{
    if (depth >= texts.size())
        return nullptr;
    for (QTreeWidgetItem *row : siblingsFrom(first)) {
        if (row->text(0) != texts[depth])
            continue;
        if (depth == texts.size() - 1)
            return row;
        // The first row with a matching text decides: if the rest of the path is not below it,
        // later siblings of the same name are not tried.
        return row->childCount() ? findNode(row->child(0), texts, depth + 1) : nullptr;
    }
    return nullptr;
}

void RegistersWindow::setRadixes(const QStringList &paths, unsigned radix)
{
    // The cast drops both paths without a row and rows that have no radix.
    for (const QString &path : paths)
        if (auto *row = dynamic_cast<Radix *>(findNode(m_list->topLevelItem(0), RegisterSessionState::splitPath(path))))
            row->setRadix(radix);
}

// Adds the state of first, its later siblings and their descendants to the session state, with
// parentPath as prefix. The top call passes the first group and an empty path.
void RegistersWindow::saveNodeInfo(QTreeWidgetItem *first, const QString &parentPath)
{
    for (QTreeWidgetItem *row : siblingsFrom(first)) {
        const QString path = nodePath(parentPath, row);
        if (row->isExpanded())
            m_state.openNodes << path;
        // radixList may give null for a radix that has no list; such a row is simply not recorded.
        if (auto *r = dynamic_cast<Radix *>(row))
            if (QStringList *list = m_state.radixList(r->radix()))
                *list << path;
        // A register whose pin is out counts as hidden, whether or not the filter is showing it at
        // the moment.
        if (auto *reg = dynamic_cast<BitFieldListViewItem *>(row); reg && !reg->pinned())
            m_state.hiddenNodes << path;
        if (row->childCount())
            saveNodeInfo(row->child(0), path);
    }
}

// ---- Commands --------------------------------------------------------------------------------

void RegistersWindow::toggleGroup(const QString &name)
{
    // May be null; the rows and the state are then changed without a switch to move.
    CheckSlider *s = groupSwitch(name);
    // Switches one group on or off, with visibleGroups as the judge of which it is. Rows, switch
    // and visibleGroups change together here, so that the next start() shows the same groups.
    auto showOrRemove = [&](auto addRowsOfGroup) {
        if (m_state.visibleGroups.contains(name)) {
            m_list->removeRegisterGroup(name.toLatin1().constData());
            if (s)
                s->setSwitch(false);
            m_state.visibleGroups.removeAll(name);
        } else {
            addRowsOfGroup();
            // After rows are added the current group is the new one, and it is opened so that its
            // registers can be seen at once.
            if (RegisterGroupListItem *group = m_list->currentGroup())
                group->setExpanded(true);
            if (s)
                s->setSwitch(true);
            m_state.visibleGroups << name;
        }
    };
    if (m_catalogue.hasXmlGroup(name))
        showOrRemove([&] { addRows(m_catalogue.xmlRows(name)); });
    if (m_catalogue.hasMemoryMapGroup(name))
        showOrRemove([&] { addRows(m_catalogue.memoryMapRows(name)); });
    // The list is refreshed after the rows have changed, and the count comes last so that it
    // includes registers just added and leaves out those removed.
    m_list->update();
    updateInfoFrame();
}

void RegistersWindow::sliderClicked()
{
    CheckSlider *s = m_clickedSwitch;
    // Reset before use, so one click is handled once and a call without a new click does nothing.
    m_clickedSwitch = nullptr;
    if (s)
        toggleGroup(s->text());
}

void RegistersWindow::popUpRegisterGroupsMenu()
{
    // The point (0, height) is the button's lower left corner, so the popup opens directly below
    // it.
    m_groupsPopup->popup(m_groupsButton->mapToGlobal(QPoint(0, m_groupsButton->height())));
}

RegistersWindowListViewItem *RegistersWindow::selectedRegister() const
{
    // Null when nothing, a group or a bit field is selected; the commands that use it then do
    // nothing.
    return dynamic_cast<RegistersWindowListViewItem *>(m_list->currentItem());
}

void RegistersWindow::showAs(bool on, unsigned radix)
{
    // The action that loses its check mark reports false and must not touch the row.
    if (!on)
        return;
    // Changes the selected row alone: a register's fields keep their own formats. When
    // selectionChanged checks an action, this runs too, but it sets the radix the row already has.
    if (auto *r = dynamic_cast<Radix *>(m_list->currentItem()))
        r->setRadix(radix);
}

void RegistersWindow::showAsBinary(bool on) { showAs(on, 2); }
void RegistersWindow::showAsOctal(bool on) { showAs(on, 8); }
void RegistersWindow::showAsDecimal(bool on) { showAs(on, 10); }
void RegistersWindow::showAsUnsigned(bool on) { showAs(on, 11); }
void RegistersWindow::showAsHexadecimal(bool on) { showAs(on, 16); }
void RegistersWindow::showAsAscii(bool on) { showAs(on, 1); }

void RegistersWindow::selectionChanged(QTreeWidgetItem *item)
{
    auto *radix = dynamic_cast<Radix *>(item);
    // Checks the action whose radix the row uses: 11 is found at index 2, so Unsigned is checked.
    // A row without a radix, such as a group, leaves the check mark where it was.
    if (radix)
        for (int i = 0; i < 6; ++i)
            if (actionRadix[i] == radix->radix())
                m_actions[i]->setChecked(true);
    auto *reg = dynamic_cast<RegistersWindowListViewItem *>(item);
    const bool group = dynamic_cast<RegisterGroupListItem *>(item) != nullptr;
    for (int i = 0; i < 6; ++i)
        m_actions[i]->setEnabled(radix != nullptr);
    m_actions[6]->setEnabled(reg != nullptr);
    m_actions[7]->setEnabled(group);
    // Locating and watching need a memory address, which a row with registerFlag does not have.
    // locateMemory and addToWatch do not test the flag themselves and depend on the actions being
    // disabled here.
    m_actions[8]->setEnabled(reg && !reg->registerFlag);
    m_actions[9]->setEnabled(reg && !reg->registerFlag);
    m_actions[10]->setEnabled(!group);

    auto list = std::make_unique<PropertyValueList>(false);
    auto add = [&list](PropertyClass *c, const QString &text) { list->appendUnique(new SimplePropertyValue(c, text)); };
    // Used for a selected register and also for the parent of a selected field, so a field is
    // shown together with its register.
    auto addRegister = [&](RegistersWindowListViewItem *r) {
        add(m_propertyNameClass, r->text(0));
        if (!r->description.isEmpty())
            add(m_propertyDescriptionClass, r->description);
        // Written in hexadecimal with a prefix: address 4096 becomes "0x1000".
        if (!r->registerFlag)
            add(m_propertyAddressClass, QStringLiteral("0x") + QString::number(r->address, 16));
        add(m_propertySizeClass, QString::number(r->size));
        add(m_propertyAccessClass, r->getAccess());
    };
    if (reg) {
        addRegister(reg);
    } else if (BitFieldListViewItemBase *field = BitFieldListView::base(item)) {
        add(m_propertyBitfieldNameClass, item->text(0));
        if (!field->description.isEmpty())
            add(m_propertyBitfieldDescriptionClass, field->description);
        // In a field row address and size are the bit offset and the width in bits, unlike in a
        // register row.
        add(m_propertyBitOffsetClass, QString::number(field->address));
        add(m_propertyBitSizeClass, QString::number(field->size));
        if (auto *parent = dynamic_cast<RegistersWindowListViewItem *>(item->parent()))
            addRegister(parent);
    }
    // With a group or nothing selected the list is empty, and the property view keeps what it
    // showed before.
    if (!list->isEmpty())
        debugViewsHostInstance()->setProperties(QStringLiteral("register-properties"), QStringLiteral("Register Properties"),
                                                std::move(list));
}

void RegistersWindow::onRightButtonPressed(QTreeWidgetItem *item, const QPoint &pos, int)
{
    // A click on the empty part of the list opens no menu.
    if (!item)
        return;
    m_contextMenu->removeAccelerators();
    m_contextMenu->popup(pos);
}

void RegistersWindow::forceRead()
{
    // The argument true asks for a read even where the register's access property would prevent
    // it.
    if (RegistersWindowListViewItem *reg = selectedRegister())
        reg->update(true);
}

void RegistersWindow::refresh()
{
    // Refreshes only the selected group, or the whole list when the current row is not a group.
    if (auto *group = dynamic_cast<RegisterGroupListItem *>(m_list->currentItem()))
        group->update();
    else
        m_list->update();
}

void RegistersWindow::locateMemory()
{
    RegistersWindowListViewItem *reg = selectedRegister();
    MemoryWindow *memory = MemoryWindow::activeMemoryWindow();
    if (!reg || !memory)
        return;
    // This overload takes numbers and runs the memory window's range check; the register's size in
    // bytes becomes the length of the range shown.
    memory->update(reg->address, reg->size);
    debugViewsHostInstance()->showWindow(memory);
}

void RegistersWindow::addToWatch()
{
    RegistersWindowListViewItem *reg = selectedRegister();
    if (!reg || !activeWatchWindow)
        return;
    // The word size comes first, so a 4-byte register on a 4-byte debugger is "unsigned". A
    // register of another size is watched as the unsigned integer type of its size where C has
    // one, else by its first byte.
    QString prefix;
    if (reg->size == RegistersWindowListView::wordSize())
        prefix = QStringLiteral("*(unsigned *)0x");
    else if (reg->size == 2)
        prefix = QStringLiteral("*(unsigned short *)0x");
    else if (reg->size == 4)
        prefix = QStringLiteral("*(unsigned long *)0x");
    else if (reg->size == 8)
        prefix = QStringLiteral("*(unsigned long long *)0x");
    else
        prefix = QStringLiteral("*(unsigned char *)0x");
    // The prefix ends in "0x" and the number adds the bare digits: a 2-byte register at 0x1000,
    // with 4-byte words, is watched as "*(unsigned short *)0x1000", and a 3-byte one as
    // "*(unsigned char *)0x1000".
    activeWatchWindow->addWatch(reg->text(0), prefix + QString::number(reg->address, 16));
    debugViewsHostInstance()->showWindow(activeWatchWindow);
}

void RegistersWindow::properties()
{
    DebugViewsHost *host = debugViewsHostInstance();
    // The key has to be the one selectionChanged passes to setProperties.
    host->focusProperties(QStringLiteral("register-properties"));
}

// Brings row visibility and the info frame in line with pins and filter. It has to be called after
// a change to the rows, their pins or the filter.
void RegistersWindow::updateInfoFrame()
{
    const bool filter = m_actions[11]->isChecked();
    int hidden = 0;
    forEachRow(m_list, [&](QTreeWidgetItem *row) {
        auto *reg = dynamic_cast<BitFieldListViewItem *>(row);
        if (!reg)
            return;
        // While the filter is on, registers without a pin are shown too, so that they can be
        // pinned again. Of five registers with two unpinned, three are visible with the filter off
        // and five with it on; the count is 2 in both cases. Groups and fields are passed over.
        reg->setHidden(!filter && !reg->pinned());
        if (!reg->pinned())
            ++hidden;
    });
    if (hidden > 0) {
        m_unhideButton->show();
        m_infoText = hidden == 1 ? QStringLiteral(" 1 hidden register") : QStringLiteral(" %1 hidden registers").arg(hidden);
        m_infoFrame->show();
    } else {
        m_unhideButton->hide();
        m_infoText = QStringLiteral(" No hidden registers");
        // With nothing hidden the frame is of use only while the filter is on, where it says so;
        // otherwise it gives its space to the list.
        m_infoFrame->setVisible(filter);
    }
    m_infoLabel->setText(0, m_infoText);
}

void RegistersWindow::filterToggled(bool on)
{
    updateInfoFrame();
    // The pins can be clicked only while their column is visible, that is with the filter on.
    m_list->setColumnHidden(2, !on);
    if (on)
        m_list->headerItem()->setIcon(2, QIcon(image(getPushPinDownPixmap)));
    m_list->resizeColumnToContents(2);
}

void RegistersWindow::unhide()
{
    // Shows the rows and pins the registers again; the pin matters more, since updateInfoFrame
    // would hide an unpinned register once more.
    forEachRow(m_list, [](QTreeWidgetItem *row) {
        row->setHidden(false);
        if (auto *reg = dynamic_cast<BitFieldListViewItem *>(row))
            reg->setPinDown(true);
    });
    // The count is now 0, so the Unhide button goes, and the frame too unless the filter is on.
    updateInfoFrame();
}
