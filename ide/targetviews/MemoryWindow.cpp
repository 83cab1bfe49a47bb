/*
 * Shows a range of target memory as an editable table and moves such a range to and from files. An
 * evaluation turns the address and size texts into numbers, checks them and keeps them as start
 * address and display size. redisplay() then has the debugger dump that range into the window's
 * table, and fillRows() copies the table into list items. A change of radix, width or column count
 * first reshapes the table and empties the list through formatDisplay(), then ends in the same
 * redisplay(). An edited cell goes the other way, through onItemChanged() to the debugger, and the
 * file commands share runTransfer(), which works with or without a target worker thread.
 */
#include "ide/targetviews/MemoryWindow.h"

#include "target/TargetReadCache.h"

#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"
#include "expr/ExpressionType.h"
#include "expr/ParserException.h"
#include "foundation/HException.h"
#include "foundation/Release.h"
#include "foundation/XmlObject.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <atomic>
#include <memory>

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDomElement>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A getter may return null; the result is then an empty pixmap, so a missing image gives an action
// without an icon and not a crash.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// One row of the table: its address and number of value columns.
class MyListViewItem : public OmbrelListViewItem
{
public:
    MyListViewItem(QTreeWidget *view, QTreeWidgetItem *after, unsigned address, int columns)
        : OmbrelListViewItem(view, after), address(address), columns(columns)
    {
        // fillRows() measures column widths with the monospaced font, so the rows have to be drawn
        // in it too.
        setMonospace(true);
    }
    // Address of the row's first value cell. onItemChanged() computes the address of an edited
    // cell from it, so fillRows() must refresh it whenever it reuses the item.
    unsigned address;
    // Number of value columns the item was built for; fillRows() compares it with the table's to
    // decide whether the item can be reused.
    int columns;
};

// Starts as the first window made, then follows the window whose update() last ran while
// connected. The destructor moves it on, so it does not point at a deleted window.
MemoryWindow *g_active = nullptr;
// Open windows in the order they were made. The list does not own them: the constructor adds a
// window and the destructor takes it out.
QList<MemoryWindow *> g_windows;
MemoryWindow::FileChooser g_fileChooser;
MemoryWindow::ColumnsChooser g_columnsChooser;
MemoryWindow::BinaryEditorOpener g_binaryEditor;

// Same order as m_radixActions, since both are read with one index. 11 is the code for signed
// decimal, next to 10 for unsigned.
constexpr int radixCodes[5] = {2, 8, 10, 11, 16};
// Cell widths in bytes, in the order of m_widthActions.
constexpr int widths[3] = {1, 2, 4};
// Largest size in bytes shown without asking: 4096 passes silently, 4097 brings up the question in
// checkAddressSize().
constexpr unsigned maxQuietSize = 4096;
// Background style of a cell whose value changed; fillRows() sets 0 on the others.
constexpr int changedStyle = 3856;

// Lets MemoryFileCommands read and write one memory space through the debugger. The debugger is
// borrowed, while the space name is held by value, so a transfer keeps its space even if another
// is picked in the window meanwhile.
struct DebuggerMemory : MemoryFileCommands::MemoryAccess
{
    DebuggerMemory(SymbolicDebuggerInterface *d, QString space) : debugger(d), space(std::move(space)) {}
    void read(unsigned address, unsigned length, unsigned char *bytes) override
    {
        debugger->getMemory(space, address, length, bytes);
    }
    void write(unsigned address, unsigned length, const unsigned char *bytes) override
    {
        debugger->setMemory(space, address, length, bytes);
    }
    SymbolicDebuggerInterface *debugger;
    QString space;
};

} // namespace

// An empty function brings the standard file dialogs back, because saveTo() and loadFrom() test it
// on each use.
void MemoryWindow::setFileChooser(FileChooser chooser)
{
    g_fileChooser = std::move(chooser);
}

// The chooser gets the window and the current column count. An answer of 0 leaves the display as
// it is.
void MemoryWindow::setColumnsChooser(ColumnsChooser chooser)
{
    g_columnsChooser = std::move(chooser);
}

// The opener receives the bytes once exportToBinary() has finished reading them; it is looked up
// at that moment, not when the export starts.
void MemoryWindow::setBinaryEditorOpener(BinaryEditorOpener opener)
{
    g_binaryEditor = std::move(opener);
}

MemoryWindow *MemoryWindow::activeMemoryWindow()
{
    return g_active;
}

MemoryWindow::MemoryWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                           const QString &objectName, Qt::WindowFlags flags)
    : DisplayWindow(title, icon, name, parent, objectName, flags, true)
{
    // Gives activeMemoryWindow() an answer before any window has been updated.
    if (!g_active)
        g_active = this;
    g_windows.append(this);
    m_table.formatDisplay();

    struct ActionText
    {
        const char *text, *menuText;
        QPixmap *(*icon)();
    };
    static const ActionText radixTexts[5] = {{"Binary", "&Binary", getViewBase2Pixmap},
                                             {"Octal", "&Octal", getViewBase8Pixmap},
                                             {"Unsigned Decimal", "&Unsigned Decimal", getViewBase10Pixmap},
                                             {"Signed Decimal", "&Signed Decimal", getViewSignedPixmap},
                                             {"Hexadecimal", "&Hexadecimal", getViewBase16Pixmap}};
    static const ActionText widthTexts[3] = {{"8 Bits", "&8 Bits", getViewWidth8Pixmap},
                                             {"16 Bits", "1&6 Bits", getViewWidth16Pixmap},
                                             {"32 Bits", "&32 Bits", getViewWidth32Pixmap}};
    // An action group is exclusive by default, so checking one radix unchecks the previous one.
    auto *radixGroup = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_radixActions[i] = new QAction(QIcon(image(radixTexts[i].icon)), QString::fromLatin1(radixTexts[i].menuText), this);
        m_radixActions[i]->setToolTip(QString::fromLatin1(radixTexts[i].text));
        m_radixActions[i]->setCheckable(true);
        radixGroup->addAction(m_radixActions[i]);
        // Checked before the signal is connected. The other way round, radixSelected() would run
        // here and use the radix button and the list view, which are made further down.
        m_radixActions[i]->setChecked(radixCodes[i] == 16);
        // A switch emits toggled twice, once for the action going off and once for the one coming
        // on; only the latter may select a radix.
        connect(m_radixActions[i], &QAction::toggled, this, [this, i](bool on) {
            if (on)
                radixSelected(radixCodes[i]);
        });
    }
    auto *widthGroup = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_widthActions[i] = new QAction(QIcon(image(widthTexts[i].icon)), QString::fromLatin1(widthTexts[i].menuText), this);
        m_widthActions[i]->setToolTip(QString::fromLatin1(widthTexts[i].text));
        m_widthActions[i]->setCheckable(true);
        widthGroup->addAction(m_widthActions[i]);
        // 8 bits starts checked, again before the connection, so that sizeInBytesSelected() does
        // not run on a half-built window.
        m_widthActions[i]->setChecked(i == 0);
        connect(m_widthActions[i], &QAction::toggled, this, [this, i](bool on) {
            if (on)
                sizeInBytesSelected(widths[i]);
        });
    }

    // The export, the five saves and the five loads, in the menus' order.
    m_fileActions[0] = new QAction(QStringLiteral("Export To Binary Editor"), this);
    connect(m_fileActions[0], &QAction::triggered, this, &MemoryWindow::exportToBinary);
    // Both arrays must keep the order of MemoryFileCommands::formats(), because entry i takes its
    // menu text from there. A swapped entry would run another format than the one its text names.
    void (MemoryWindow::*saves[5])() = {&MemoryWindow::saveToBinary, &MemoryWindow::saveToSRecord,
                                        &MemoryWindow::saveToIntelHex, &MemoryWindow::saveToTIHex,
                                        &MemoryWindow::saveToHex};
    void (MemoryWindow::*loads[5])() = {&MemoryWindow::loadFromBinary, &MemoryWindow::loadFromSRecord,
                                        &MemoryWindow::loadFromIntelHex, &MemoryWindow::loadFromTIHex,
                                        &MemoryWindow::loadFromHex};
    // Index 0 is the export, 1 to 5 the saves and 6 to 10 the loads: format i = 2 lands in slots 3
    // and 8.
    for (int i = 0; i < 5; ++i) {
        const QString text = QString::fromLatin1(MemoryFileCommands::formats()[size_t(i)].menuText);
        m_fileActions[1 + i] = new QAction(text, this);
        connect(m_fileActions[1 + i], &QAction::triggered, this, saves[i]);
        m_fileActions[6 + i] = new QAction(text, this);
        connect(m_fileActions[6 + i], &QAction::triggered, this, loads[i]);
    }
    m_autoEvaluate = new QAction(QStringLiteral("Auto Evaluate"), this);
    m_autoEvaluate->setCheckable(true);
    m_accessByWidth = new QAction(QStringLiteral("Access Memory By Display Width"), this);
    m_accessByWidth->setCheckable(true);
    auto *setColumns = new QAction(QStringLiteral("Set Number of Columns..."), this);
    setColumns->setObjectName(QStringLiteral("Set Columns"));
    connect(setColumns, &QAction::triggered, this, &MemoryWindow::setNumColumnsClicked);

    // The menu lists the same action objects as the tool buttons below, so a radix or width
    // checked in one place shows as checked in the other.
    m_contextMenu = new OmbrelPopupMenu(this);
    for (QAction *a : m_radixActions)
        m_contextMenu->addAction(a);
    m_contextMenu->addSeparator();
    for (QAction *a : m_widthActions)
        m_contextMenu->addAction(a);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_autoEvaluate);
    m_contextMenu->addAction(setColumns);
    m_contextMenu->addAction(m_accessByWidth);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_fileActions[0]);
    QMenu *saveMenu = m_contextMenu->addMenu(QStringLiteral("&Save As"));
    QMenu *loadMenu = m_contextMenu->addMenu(QStringLiteral("&Load From"));
    for (int i = 0; i < 5; ++i) {
        saveMenu->addAction(m_fileActions[1 + i]);
        loadMenu->addAction(m_fileActions[6 + i]);
    }

    // The tool strip.
    WidgetStrip *strip = toolbar();
    // Three rows: the address box across the whole width, the memory space and the size, then
    // the buttons. In one row a dock window of the Debug layout's width squeezed the address
    // box to its last three characters ("&number" showed as "nber") and cut the labels.
    strip->addSpacing(4);
    auto *addressLabel = new QLabel(QStringLiteral("Address: "), strip);
    strip->addWidget(addressLabel);
    m_addressEdit = new OmbrelLineEdit(strip, "memory-address-line-edit:flat");
    addressLabel->setBuddy(m_addressEdit);
    // Room for a full 32-bit address in hexadecimal, ten characters, plus 12 pixels for the
    // margins.
    m_addressEdit->setMinimumWidth(m_addressEdit->fontMetrics().horizontalAdvance(QStringLiteral("0x00000000")) + 12);
    strip->addWidget(m_addressEdit, 1);
    strip->currentRow()->setAlignment(Qt::Alignment());
    strip->newStrip();
    strip->addSpacing(4);
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    // The box is made only if the debugger already reports memory spaces at this point. Otherwise
    // it does not exist for the window's lifetime, so its users test m_spaceBox first; update()
    // refills the box but does not create it.
    if (debugger && !debugger->getMemorySpaces().isEmpty()) {
        strip->addWidget(new QLabel(QStringLiteral("Memory: "), strip));
        m_spaceBox = new OmbrelComboBox(false, strip, "MemorySpaceCombo:flat");
        // Choosing a space leaves the keyboard focus where it was.
        m_spaceBox->setFocusPolicy(Qt::NoFocus);
        m_spaceBox->addItems(debugger->getMemorySpaces());
        // activated comes from the user's choice only, so refilling the box or calling
        // setAddressSpace() does not start an evaluation.
        connect(m_spaceBox, qOverload<int>(&QComboBox::activated), this, [this](int) { evaluate(); });
        strip->addWidget(m_spaceBox);
        strip->addSpacing(5);
    }
    auto *sizeLabel = new QLabel(QStringLiteral("Size: "), strip);
    strip->addWidget(sizeLabel);
    m_sizeEdit = new OmbrelLineEdit(strip, "memory-size-line-edit:flat");
    sizeLabel->setBuddy(m_sizeEdit);
    m_sizeEdit->setMaximumWidth(80);
    strip->addWidget(m_sizeEdit);
    strip->newStrip();
    strip->addSpacing(4);
    // Makes a button that opens its menu at the first click. The menu belongs to the button, while
    // the actions stay the window's and are merely listed in it.
    auto menuButton = [strip](QAction *const *actions, int n) {
        auto *button = new QToolButton(strip);
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        for (int i = 0; i < n; ++i)
            menu->addAction(actions[i]);
        button->setMenu(menu);
        strip->addWidget(button);
        return button;
    };
    m_radixButton = menuButton(m_radixActions, 5);
    m_radixButton->setObjectName(QStringLiteral("memory-radix-button"));
    m_widthButton = menuButton(m_widthActions, 3);
    m_widthButton->setObjectName(QStringLiteral("memory-width-button"));
    strip->addSeparator();
    m_evaluateButton = new QToolButton(strip);
    m_evaluateButton->setObjectName(QStringLiteral("memory-evaluate-button"));
    m_evaluateButton->setAutoRaise(true);
    m_evaluateButton->setIcon(QIcon(image(getBlueCircleRefreshPixmap)));
    m_evaluateButton->setToolTip(QStringLiteral("Evaluate"));
    connect(m_evaluateButton, &QToolButton::pressed, this, &MemoryWindow::evaluate);
    strip->addWidget(m_evaluateButton);
    strip->addSeparator();
    static const ActionText moves[4] = {{"Move Up One Line", "Move up one line.", getActionMoveUpPixmap},
                                        {"Move Down One Line", "Move down one line.", getActionMoveDownPixmap},
                                        {"Move Up By Size", "Move up by size bytes.", getActionMoveTopPixmap},
                                        {"Move Down By Size", "Move down by size bytes.", getActionMoveBottomPixmap}};
    void (MemoryWindow::*moveSlots[4])() = {&MemoryWindow::buttonSmallJumpUpPressed,
                                            &MemoryWindow::buttonSmallJumpDownPressed,
                                            &MemoryWindow::buttonBigJumpUpPressed,
                                            &MemoryWindow::buttonBigJumpDownPressed};
    for (int i = 0; i < 4; ++i) {
        m_moveActions[i] = new QAction(QIcon(image(moves[i].icon)), QString::fromLatin1(moves[i].text), this);
        if (i < 3)
            m_moveActions[i]->setStatusTip(QString::fromLatin1(moves[i].menuText));
        // Moving makes no sense without a range; redisplay() enables the moves once the start
        // address lies in valid memory, and reset() disables them again.
        m_moveActions[i]->setEnabled(false);
        connect(m_moveActions[i], &QAction::triggered, this, moveSlots[i]);
        auto *button = new QToolButton(strip);
        button->setAutoRaise(true);
        button->setDefaultAction(m_moveActions[i]);
        strip->addWidget(button);
    }
    strip->addStretch(1);
    m_evaluateButton->setEnabled(false);
    // The buttons take icon and tooltip from the checked actions, so this has to wait until both
    // the actions and the buttons exist.
    updateRadixButton();
    updateWidthButton();

    m_listView = new MemoryWindowListView(this);
    m_listView->setSorting(-1);
    m_listView->setBranchStyle(0xC00);
    m_listView->setIndentation(0);
    m_listView->setRootIsDecorated(false);
    m_listView->header()->hide();
    m_listView->header()->setMinimumSectionSize(8);
    m_listView->setAllColumnsShowFocus(true);
    // The triggers work together with the editable flag that fillRows() sets on each row; without
    // either, no cell could be edited.
    m_listView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setControlledListView(m_listView, QStringLiteral("No range selected"));
    // Needs the list view, which is why it is called here and not next to the table's own
    // formatDisplay() at the top.
    formatDisplay();
    frameLayout()->addWidget(m_listView, 100);
    setFocusProxy(m_listView);
    setTabOrder(m_addressEdit, m_sizeEdit);

    connect(m_addressEdit, &QLineEdit::returnPressed, this, &MemoryWindow::evaluate);
    connect(m_sizeEdit, &QLineEdit::returnPressed, this, &MemoryWindow::evaluate);
    // Fires for the user's edits as well as for texts set by the program; m_filling tells the two
    // apart.
    connect(m_listView, &QTreeWidget::itemChanged, this, &MemoryWindow::onItemChanged);
}

MemoryWindow::~MemoryWindow()
{
    // Leaves the list first, so that the successor picked below cannot be this window.
    g_windows.removeOne(this);
    if (g_active == this)
        g_active = g_windows.isEmpty() ? nullptr : g_windows.first();
}

const QList<MemoryWindow *> &MemoryWindow::memoryWindows()
{
    return g_windows;
}

QString MemoryWindow::dockSite(const QString &perspective) const
{
    // The title decides: "Memory 1" in the "Debug" perspective gets the starred site, while
    // "Memory 2", or "Memory 1" in another perspective, gets the plain one.
    const bool first = windowTitle() == QLatin1String("Memory 1");
    return (first && perspective == QLatin1String("Debug")) ? QStringLiteral("*DockBottom") : QStringLiteral("DockBottom");
}

QString MemoryWindow::getAddressText() const { return m_addressEdit->text(); }
void MemoryWindow::setAddressText(const QString &text) { m_addressEdit->setText(text); }
// The prefix is needed because the text is evaluated again as an expression: 4096 becomes
// "0x1000", whereas a bare "1000" would read as decimal.
void MemoryWindow::setAddressText(unsigned address) { m_addressEdit->setText(QStringLiteral("0x") + QString::number(address, 16)); }
QString MemoryWindow::getSizeText() const { return m_sizeEdit->text(); }
void MemoryWindow::setSizeText(const QString &text) { m_sizeEdit->setText(text); }
void MemoryWindow::setSizeText(unsigned size) { m_sizeEdit->setText(QString::number(size)); }
// Empty when the target has no choice of memory spaces; the debugger calls then get an empty space
// name.
QString MemoryWindow::getAddressSpace() const { return m_spaceBox ? m_spaceBox->currentText() : QString(); }
void MemoryWindow::setAddressSpace(const QString &space)
{
    if (!m_spaceBox)
        return;
    // A name the box does not hold, such as one from a session with another target, leaves the
    // current choice alone.
    const int i = m_spaceBox->findText(space);
    if (i >= 0)
        m_spaceBox->setCurrentIndex(i);
}
int MemoryWindow::getAutoEvaluate() const { return m_autoEvaluate->isChecked() ? 1 : 0; }
void MemoryWindow::setAutoEvaluate(int on) { m_autoEvaluate->setChecked(on != 0); }
int MemoryWindow::getAccessByDisplaySize() const { return m_accessByWidth->isChecked() ? 1 : 0; }
void MemoryWindow::setAccessByDisplaySize(int on) { m_accessByWidth->setChecked(on != 0); }

QString MemoryWindow::space() const
{
    return getAddressSpace();
}

// Leaves the list without rows, so callers follow it with redisplay(). The empty list also makes
// fillRows() build new items and measure the columns again.
void MemoryWindow::formatDisplay()
{
    m_table.formatDisplay();
    m_listView->clear();
    const QStringList titles = m_table.columnTitles();
    m_listView->setColumnCount(int(titles.size()));
    m_listView->setHeaderLabels(titles);
}

// Refreshes the window after the target's state may have changed. Without a connection it clears
// the rows and returns early, so such a window does not become the active one.
void MemoryWindow::update()
{
    DebugViewsHost *host = debugViewsHostInstance();
    if (!host->targetIsConnected()) {
        reset();
        m_listView->setEmptyMessage(QStringLiteral("No target connection"));
        return;
    }
    // Takes back the "No target connection" text that an earlier call may have left.
    m_listView->setEmptyMessage(QStringLiteral("No range selected"));
    SymbolicDebuggerInterface *debugger = host->debugger();
    if (debugger && m_spaceBox) {
        const QStringList spaces = debugger->getMemorySpaces();
        if (!spaces.isEmpty()) {
            // Refilling the box loses the selection, so the name is kept and looked up again. If
            // the new list lacks it, the box stays on its first entry.
            const QString current = m_spaceBox->currentText();
            m_spaceBox->clear();
            m_spaceBox->addItems(spaces);
            setAddressSpace(current);
        }
    }
    // With auto evaluation the expressions are computed anew, so an address given by a pointer
    // follows the pointer. An expression error then goes to the list's message and not to a box,
    // which would otherwise pop up at each refresh. Without it the last range is read again, and a
    // size of 0 means there is none yet.
    if (m_autoEvaluate->isChecked())
        evaluateAndReport(false);
    else if (m_displaySize != 0)
        redisplay();
    g_active = this;
}

// Clears what is shown but keeps start address and display size, so a later update() can bring the
// same range back once the target is connected again.
void MemoryWindow::reset()
{
    DisplayWindow::reset();
    m_table.reset();
    m_listView->clear();
    m_evaluateButton->setEnabled(false);
    for (QAction *a : m_moveActions)
        a->setEnabled(false);
}

// For callers that already have numbers: the range is set directly and not by way of an
// expression. If the check fails or the user declines, texts and range stay as they were.
void MemoryWindow::update(unsigned address, unsigned size)
{
    if (!checkAddressSize(address, size))
        return;
    setAddressText(address);
    setSizeText(size);
    m_startAddress = address;
    m_displaySize = size;
    redisplay();
}

// For expressions; the texts stay in the boxes even when they cannot be evaluated.
void MemoryWindow::update(const QString &address, const QString &size)
{
    setAddressText(address);
    setSizeText(size);
    evaluate();
}

// Returns the value of an expression, or 0 when there is none. As 0 is also a valid result,
// callers have to look at error, which both failure paths fill with a non-empty text. Empty input
// and a missing debugger give 0 without an error.
unsigned MemoryWindow::expressionValue(Frame *frame, const QString &text, QString *error)
{
    if (text.isEmpty())
        return 0;
    DebugViewsHost *host = debugViewsHostInstance();
    SymbolicDebuggerInterface *debugger = host->debugger();
    if (!debugger)
        return 0;
    ExpressionContext context;
    // Names of local variables are looked up in this frame; without one from the caller it is the
    // frame selected in the debugger views.
    context.frame = frame ? frame : host->selectedFrame();
    ExpressionType result;
    // The round trip limits the expression to Latin-1; characters outside it are replaced before
    // the debugger sees the text.
    const QString expression = QString::fromLatin1(text.toLatin1());
    try {
        if (!debugger->evaluateExpression(context, expression, result)) {
            // Not evaluated: as a parse error, with the debugger's reason.
            if (error) {
                *error = debugger->evaluationError();
                if (error->isEmpty())
                    *error = QStringLiteral("Cannot evaluate \"%1\".").arg(expression);
            }
            return 0;
        }
    } catch (const ParserException &e) {
        // The parser reports by exception what evaluateExpression() otherwise reports by returning
        // false; both end in the same kind of message.
        if (error)
            *error = e.getCause().isEmpty() ? QStringLiteral("Cannot evaluate \"%1\".").arg(expression) : e.getCause();
        return 0;
    }
    return unsigned(result.getUInteger());
}

// Decides whether a range may be shown and talks to the user itself, so callers just stop on
// false. The memory range is looked up for the start address; the size is only held against the
// limit for a display without a question.
bool MemoryWindow::checkAddressSize(unsigned address, unsigned size)
{
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    if (!debugger)
        return false;
    if (debugger->getMemoryRange(space(), address) == 0) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QStringLiteral("Target System"),
                                windowTitle() + QStringLiteral(" address error"),
                                QString::asprintf("Address 0x%08x not in a valid memory range", address), 1);
        return false;
    }
    if (size <= maxQuietSize)
        return true;
    // Anything but the answer 3, the one for going ahead, counts as a refusal.
    return OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QStringLiteral("Target System"),
                                   QStringLiteral("Excessive size in ") + windowTitle(),
                                   QStringLiteral("You have requested a display of %1 bytes in %2.  Are you sure you "
                                                  "want to go ahead?")
                                       .arg(size)
                                       .arg(windowTitle()),
                                   3, 0x304)
           == 3;
}

// The entry for what the user asks for directly, the button, the Return key or a new memory space,
// so an error may show a box.
void MemoryWindow::evaluate()
{
    evaluateAndReport(true);
}

void MemoryWindow::evaluateAndReport(bool report)
{
    DebugViewsHost *host = debugViewsHostInstance();
    if (!host->targetIsConnected()) {
        reset();
        return;
    }
    // An address or size without a value shows no memory (not that at 0) and says why.
    QString addressError, sizeError;
    // Both texts are evaluated before either error is looked at. If both fail, the address error
    // is the one reported.
    const unsigned address = expressionValue(nullptr, m_addressEdit->text(), &addressError);
    const unsigned size = expressionValue(nullptr, m_sizeEdit->text(), &sizeError);
    if (!addressError.isEmpty() || !sizeError.isEmpty()) {
        const QString what = addressError.isEmpty() ? QStringLiteral("size") : QStringLiteral("address");
        const QString why = addressError.isEmpty() ? sizeError : addressError;
        reset();
        // Without this, the next update() with auto evaluation off would show the previous range
        // again under an address that has no value.
        m_displaySize = 0;
        m_listView->setEmptyMessage(why);
        if (report)
            OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QStringLiteral("Target System"),
                                    windowTitle() + QStringLiteral(" %1 error").arg(what), why, 1);
        return;
    }
    m_listView->setEmptyMessage(QStringLiteral("No range selected"));
    // A refused range leaves the rows, start address and size of the previous one in place.
    if (checkAddressSize(address, size)) {
        m_startAddress = address;
        m_displaySize = size;
        redisplay();
    }
}

void MemoryWindow::redisplay()
{
    DebugViewsHost *host = debugViewsHostInstance();
    SymbolicDebuggerInterface *debugger = host->debugger();
    // Checked again here because several callers, such as radixSelected() and contextMenuEvent(),
    // arrive without a check, and the target may have changed since the range was accepted.
    if (!host->targetIsConnected() || !debugger || debugger->getMemoryRange(space(), unsigned(m_startAddress)) == 0) {
        reset();
        return;
    }
    // Enabled before the read and not after it, so that a refused or pending read still lets the
    // user evaluate again or move elsewhere.
    m_evaluateButton->setEnabled(true);
    for (QAction *a : m_moveActions)
        a->setEnabled(true);
    try {
        // The window passes itself as the receiver: the dump arrives through update(start, digits,
        // width, count) and addEntry(), and only then does fillRows() have anything to show.
        debugger->dumpMemory(space(), unsigned(m_startAddress), unsigned(m_displaySize), unsigned(m_table.dataSize()),
                             m_accessByWidth->isChecked(), this);
        fillRows();
    } catch (const TargetReadPending &e) {
        // The target's worker reads the range: the rows come with its answer.
        m_listView->clear();
        // Waiting is no failure, so the table itself is not touched here, unlike in the handler
        // below.
        m_listView->setEmptyMessage(e.message());
    } catch (const HException &) {
        // The target refused the read (secured or unmapped memory).
        m_table.update(0, 8, 1, 0);
        m_listView->clear();
        m_listView->setEmptyMessage(QStringLiteral("Memory secured or not readable"), OmbrelLinearGradient(3856));
    }
    m_listView->viewport()->update();
}

// Called by the dump to announce its layout before the values come. It shares only its name with
// the overloads that choose or refresh a range.
void MemoryWindow::update(unsigned start, unsigned digits, unsigned width, unsigned count)
{
    m_table.update(start, digits, width, count);
}

// Takes one value of the dump. Nothing is drawn here; the rows appear when redisplay() calls
// fillRows().
void MemoryWindow::addEntry(unsigned address, unsigned value)
{
    m_table.addEntry(address, value);
}

// The items from the table; a layout of the same shape (repeated stops in one range) keeps its
// items and only changes their texts.
void MemoryWindow::fillRows()
{
    // Setting a text emits itemChanged. Without this flag onItemChanged() would take each filled
    // cell for an edit and write it back to the target.
    m_filling = true;
    const auto &rows = m_table.rows();
    const int columns = m_table.numColumns();
    const bool bytes = m_table.dataSize() == 1;
    m_listView->setUpdatesEnabled(false);
    // Same shape means equal row and column counts; addresses may differ. Moving down one line
    // therefore normally reuses the items and only rewrites their contents.
    bool same = m_listView->topLevelItemCount() == int(rows.size());
    for (int r = 0; same && r < m_listView->topLevelItemCount(); ++r)
        same = static_cast<MyListViewItem *>(m_listView->topLevelItem(r))->columns == columns;
    if (!same) {
        m_listView->clear();
        QTreeWidgetItem *after = nullptr;
        for (const MemoryDumpTable::Row &row : rows) {
            auto *item = new MyListViewItem(m_listView, after, row.address, columns);
            // Tree items have one editable flag for the whole row, so onItemChanged() has to sort
            // out the address and text columns by their number.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            after = item;
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        auto *item = static_cast<MyListViewItem *>(m_listView->topLevelItem(int(r)));
        item->address = rows[r].address;
        item->setText(0, rows[r].addressText);
        for (int k = 0; k < columns; ++k) {
            // Column 0 holds the address, so cell k sits in column k + 1. With 8 value columns the
            // cells fill columns 1 to 8 and the text column is 9.
            item->setText(k + 1, rows[r].cells[k]);
            // The 0 matters because items are reused: it removes the mark left by an earlier
            // change.
            item->setTextBackgroundStyle(k + 1, rows[r].changed[size_t(k)] ? changedStyle : 0);
        }
        // The text column exists only for single bytes; with wider cells there is no column to
        // fill.
        if (bytes)
            item->setText(columns + 1, rows[r].ascii);
    }
    // Reused items keep their widths. A new radix or cell width has emptied the list in
    // formatDisplay(), so it does get here with rows to show. The test for rows protects the
    // reading of rows[0].
    if (!same && !rows.empty()) {
        // Columns as wide as their monospaced texts (the cells all have one width).
        const QFontMetrics fm(m_listView->itemFont(1, false, false, true));
        auto widthOf = [&fm](const QString &text) { return fm.horizontalAdvance(text) + 14; };
        m_listView->setColumnWidth(0, widthOf(rows[0].addressText));
        // One character more than the value has digits, plus the 14 pixels from widthOf(): a
        // two-digit cell gets the width of "000" and 14 pixels.
        for (int k = 1; k <= columns; ++k)
            m_listView->setColumnWidth(k, widthOf(QString(m_table.valueDigits() + 1, QLatin1Char('0'))));
        // One character per byte and one spare, measured with the wide letter W.
        if (bytes)
            m_listView->setColumnWidth(columns + 1, widthOf(QString(columns + 1, QLatin1Char('W'))));
    }
    m_listView->setUpdatesEnabled(true);
    m_filling = false;
}

void MemoryWindow::onItemChanged(QTreeWidgetItem *treeItem, int column)
{
    // Lets through only the user's edits of value cells, columns 1 to numColumns(); the address in
    // column 0 and the text column are not written to the target.
    if (m_filling || column < 1 || column > m_table.numColumns())
        return;
    auto *item = static_cast<MyListViewItem *>(treeItem);
    // Column 1 lies at the row's own address. In a row at 0x1000 with 2-byte cells, column 3 is
    // 0x1000 + 2 * 2 = 0x1004.
    const unsigned address = item->address + unsigned(column - 1) * unsigned(m_table.dataSize());
    unsigned value = 0;
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    if (!debugger)
        return;
    if (!MemoryDumpTable::parseValue(item->text(column), m_table.radix(), m_table.dataSize(), value)) {
        // Not a number in the radix: nothing reaches the target; the old value comes back.
        debugViewsHostInstance()->showError(QStringLiteral("\"%1\" is not a value in this radix").arg(item->text(column).trimmed()));
        // The target was not changed, so reading it again replaces the rejected text.
        redisplay();
        return;
    }
    // Over a probe the write waits on the target's worker; the rows show the memory again
    // once it is done (the views are shown again after a change), or its failure.
    const QString where = space();
    const unsigned size = unsigned(m_table.dataSize());
    const bool byWidth = m_accessByWidth->isChecked();
    // The answer can come after the window was closed; the guarded pointer is then null and the
    // message is dropped.
    QPointer<MemoryWindow> self(this);
    // The write captures copies and not the window, because it may run later and on another
    // thread, when radix, width or space may have changed.
    debugViewsHostInstance()->changeTarget(
        [debugger, where, address, value, size, byWidth] { debugger->setMemory(where, address, value, size, byWidth); },
        [self](const QString &error) {
            if (!self)
                return;
            OmbrelMessageBox::popup(OmbrelMessageBox::Critical, self, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                    QStringLiteral("Cannot write memory"), error, 1);
        });
    redisplay();
}

// Shifts the shown range without touching the address box, so Evaluate goes back to the typed
// address. A move out of valid memory is ignored without the box that checkAddressSize() would
// show.
void MemoryWindow::move(MemoryDumpTable::Move move)
{
    if (m_addressEdit->text().isEmpty())
        return;
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    const unsigned start = m_table.moved(move, unsigned(m_startAddress), unsigned(m_displaySize));
    if (!debugger || debugger->getMemoryRange(space(), start) == 0)
        return;
    m_startAddress = start;
    redisplay();
}

void MemoryWindow::buttonSmallJumpUpPressed() { move(MemoryDumpTable::UpOneLine); }
// Session code and other callers may use these slots directly; they lead to the same methods as
// the actions and boxes made in the constructor.
void MemoryWindow::spaceSelected(int) { evaluate(); }
void MemoryWindow::addressSpaceChanged(int) { evaluate(); }
void MemoryWindow::onItemRenamed(QTreeWidgetItem *item, int col, const QString &) { onItemChanged(item, col); }
void MemoryWindow::viewBase2Toggled(bool enable) { if (enable) radixSelected(2); }
void MemoryWindow::viewBase8Toggled(bool enable) { if (enable) radixSelected(8); }
void MemoryWindow::viewBase10Toggled(bool enable) { if (enable) radixSelected(10); }
void MemoryWindow::viewSignedBase10Toggled(bool enable) { if (enable) radixSelected(11); }
void MemoryWindow::viewBase16Toggled(bool enable) { if (enable) radixSelected(16); }
void MemoryWindow::viewWidth8Toggled(bool enable) { if (enable) sizeInBytesSelected(1); }
void MemoryWindow::viewWidth16Toggled(bool enable) { if (enable) sizeInBytesSelected(2); }
void MemoryWindow::viewWidth32Toggled(bool enable) { if (enable) sizeInBytesSelected(4); }
void MemoryWindow::displayBaseMenu() { m_radixButton->showMenu(); }
void MemoryWindow::displayWidthMenu() { m_widthButton->showMenu(); }
void MemoryWindow::buttonSmallJumpDownPressed() { move(MemoryDumpTable::DownOneLine); }
void MemoryWindow::buttonBigJumpUpPressed() { move(MemoryDumpTable::UpBySize); }
void MemoryWindow::buttonBigJumpDownPressed() { move(MemoryDumpTable::DownBySize); }

void MemoryWindow::updateRadixButton()
{
    for (int i = 0; i < 5; ++i)
        if (radixCodes[i] == int(m_table.radix())) {
            m_radixButton->setIcon(m_radixActions[i]->icon());
            // The icon alone does not say which radix it is.
            m_radixButton->setToolTip(m_radixActions[i]->toolTip());
        }
}

void MemoryWindow::updateWidthButton()
{
    for (int i = 0; i < 3; ++i)
        if (widths[i] == m_table.dataSize()) {
            m_widthButton->setIcon(m_widthActions[i]->icon());
            m_widthButton->setToolTip(m_widthActions[i]->toolTip());
        }
}

// Reached from the actions and from the viewBase slots, so it also has to bring the check mark
// into line with the code.
void MemoryWindow::radixSelected(int code)
{
    m_table.setRadix(unsigned(code));
    // Checking the action emits toggled, which calls this method once more with the same code.
    // That inner call finds the action checked and goes no deeper.
    for (int i = 0; i < 5; ++i)
        if (radixCodes[i] == code && !m_radixActions[i]->isChecked())
            m_radixActions[i]->setChecked(true);
    updateRadixButton();
    // Values of another radix have another number of digits; emptying the list makes fillRows()
    // measure the columns again.
    formatDisplay();
    redisplay();
}

// Works for 1, 2 and 4 bytes. As in radixSelected(), checking the action calls this method a
// second time, and that call ends the chain.
void MemoryWindow::sizeInBytesSelected(int bytes)
{
    m_table.setDataSize(bytes);
    for (int i = 0; i < 3; ++i)
        if (widths[i] == bytes) {
            if (!m_widthActions[i]->isChecked())
                m_widthActions[i]->setChecked(true);
            updateWidthButton();
            formatDisplay();
        }
    // The old values were read in another cell width. Comparing them with the new cells would mark
    // memory as changed that is not.
    m_table.clearPreviousValues();
    redisplay();
}

void MemoryWindow::setNumColumnsClicked()
{
    const int current = m_table.numColumns();
    int answer = current;
    if (g_columnsChooser) {
        // An installed chooser replaces the dialog, and its answer goes to the table without the
        // dialog's limits of 1 to maxColumns.
        answer = g_columnsChooser(this, current);
    } else {
        bool ok = false;
        answer = QInputDialog::getInt(this, QStringLiteral("num cols"), QStringLiteral("number columns"), current, 1,
                                      MemoryDumpTable::maxColumns, 1, &ok);
        // Cancel keeps the current count and goes on, which merely reads the range again.
        if (!ok)
            answer = current;
    }
    if (answer == 0)
        return;
    m_table.setNumColumns(answer);
    formatDisplay();
    // After a new layout, a cell no longer stands where its previous value was kept, so the marks
    // for changes start afresh.
    m_table.clearPreviousValues();
    redisplay();
}

void MemoryWindow::contextMenuEvent(QContextMenuEvent *event)
{
    m_contextMenu->removeAccelerators();
    // Asked at each opening, since the connection can come and go while the window stays open.
    const bool connected = debugViewsHostInstance()->targetIsConnected();
    for (QAction *a : m_fileActions)
        a->setEnabled(connected);
    // exec() returns once the menu is closed, so the final redisplay() shows the state after the
    // chosen action was triggered.
    m_contextMenu->exec(event->globalPos());
    event->accept();
    redisplay();
}

// Long transfers keep the window live. On the simulator: a progress dialog that the event loop
// serves between pieces, whose Cancel stops the transfer. Over a probe the transfer waits on the
// target worker, never on the window's thread.
void MemoryWindow::runTransfer(const QString &title, std::function<void(const MemoryFileCommands::Progress &)> work,
                               std::function<void()> then)
{
    // Title and message are shown the same way for both kinds of transfer.
    const auto tell = [this, title](const QString &message) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()), title,
                                message, 1);
    };
    DebugViewsHost *host = debugViewsHostInstance();
    if (!host->targetOnWorker()) {
        // Here the work runs on the window's own thread and is finished when this block ends, so
        // the dialog can live on the stack.
        QProgressDialog progress(title, QStringLiteral("Cancel"), 0, 1000, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        try {
            work([&progress](quint64 done, quint64 total) {
                // Scaled to the dialog's 0 to 1000: 512 of 2048 bytes gives 250. A total of 0
                // counts as complete, which avoids a division by zero.
                progress.setValue(total ? int(done * 1000 / total) : 1000);
                // Delivers the click on Cancel; without it wasCanceled() would stay false until
                // the transfer was over.
                QApplication::processEvents();
                return !progress.wasCanceled();
            });
        } catch (const HException &e) {
            // Takes the progress dialog away before the message box appears.
            progress.reset();
            tell(e.message());
            return;
        }
        // Runs when the work has returned without an HException; the handler above leaves before
        // this point.
        if (then)
            then();
        return;
    }
    // What the worker reports and what the dialog asks, shared between the two threads.
    struct Advance {
        // Written by the worker and read by the dialog's timer; the members are atomic because no
        // lock guards them.
        std::atomic<int> permille{0};
        // Goes the other way: set by the dialog, and read by the work after each piece.
        std::atomic<bool> cancelled{false};
        std::atomic<bool> over{false};
    };
    // Shared ownership, because either side may finish first: the dialog can go with its window
    // while the worker is still using these values.
    auto advance = std::make_shared<Advance>();
    // On the heap, as this method returns while the transfer is still running.
    auto *progress = new QProgressDialog(title, QStringLiteral("Cancel"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("MemoryTransferProgress"));
    progress->setWindowModality(Qt::NonModal);
    // Otherwise the dialog would close and reset itself on reaching 1000. The timer below decides
    // when it goes.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(500);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [advance] { advance->cancelled = true; });
    // The dialog follows the worker's advance and goes once the transfer is over, however it
    // ended (a lost probe is told by the connection, not here).
    auto *follow = new QTimer(progress);
    // The timer reads the values on the dialog's own thread, since widgets must not be touched
    // from the worker. It is a child of the dialog and is deleted with it.
    QObject::connect(follow, &QTimer::timeout, progress, [progress, advance] {
        if (advance->over) {
            progress->hide();
            progress->deleteLater();
            return;
        }
        progress->setValue(advance->permille);
    });
    follow->start(50);
    host->accessTarget(
        this,
        [advance, work = std::move(work)] {
            // Sets the flag from a destructor, so it is also set when the work leaves by an
            // exception. Otherwise the dialog would stay open for good.
            struct Over {
                Advance &advance;
                ~Over() { advance.over = true; }
            } over{*advance};
            work([advance](quint64 done, quint64 total) {
                advance->permille = total ? int(done * 1000 / total) : 1000;
                // False asks the work to stop, so a cancel takes effect at the next progress
                // report and not in the middle of a piece.
                return !advance->cancelled.load();
            });
        },
        [tell, then = std::move(then)](const QString &error) {
            // An empty text means success, and only then does the follow-up step run.
            if (!error.isEmpty())
                tell(error);
            else if (then)
                then();
        });
}

// The extension names the format as well as the file type. It is kept as a bare pointer for the
// whole transfer, so it has to be a string literal, as in the callers below.
void MemoryWindow::saveTo(const char *extension)
{
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    if (!debugger)
        return;
    const QString filter = QStringLiteral("*.") + QString::fromLatin1(extension);
    const QString chosen = g_fileChooser ? g_fileChooser(this, true, filter)
                                         : QFileDialog::getSaveFileName(this, QString(), QString(), filter);
    const QString fileName = MemoryFileCommands::saveFileName(chosen, extension);
    // Covers a cancelled dialog too: without a name nothing is read from the target.
    if (fileName.isEmpty())
        return;
    // Tested before the transfer, so that a long read does not end at a file that cannot be
    // written.
    if (MemoryFileCommands::readOnly(fileName)) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QFileInfo(fileName).fileName() + QStringLiteral(" read-only"),
                                fileName + QStringLiteral("\n\nThis file exists and is not writable. Please use a "
                                                          "different filename."),
                                1);
        return;
    }
    // Space, start and size are copied now. Moving the display during the save does not change
    // what is saved.
    runTransfer(QStringLiteral("Saving %1").arg(QFileInfo(fileName).fileName()),
                [debugger, space = space(), fileName, extension, start = unsigned(m_startAddress),
                 size = unsigned(m_displaySize)](const MemoryFileCommands::Progress &p) {
                    DebuggerMemory memory(debugger, space);
                    MemoryFileCommands::save(memory, fileName, extension, start, size, p);
                });
}

// Loads with the displayed start address as the start handed to the loader; the display size plays
// no part.
void MemoryWindow::loadFrom(const char *extension)
{
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    if (!debugger)
        return;
    const QString filter = QStringLiteral("*.") + QString::fromLatin1(extension);
    const QString fileName = g_fileChooser ? g_fileChooser(this, false, filter)
                                           : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (fileName.isEmpty())
        return;
    // The follow-up step may run after the window has been closed.
    QPointer<MemoryWindow> self(this);
    runTransfer(
        QStringLiteral("Loading %1").arg(QFileInfo(fileName).fileName()),
        [debugger, space = space(), fileName, extension, start = unsigned(m_startAddress)](
            const MemoryFileCommands::Progress &p) {
            DebuggerMemory memory(debugger, space);
            MemoryFileCommands::load(memory, fileName, extension, start, p);
        },
        [self] {
            // What the file wrote is shown by every view (the disassembly of loaded code too).
            if (self)
                self->redisplay();
            // Needed even if this window is gone, because the target's memory has changed for the
            // other views.
            debugViewsHostInstance()->updateDebugState();
        });
}

// The extension picks the format, and the names are easy to mix up: "hex" is Intel Hex, "txt" is
// TI Hex, and the format called plain Hex uses "lst".
void MemoryWindow::saveToBinary() { saveTo("bin"); }
void MemoryWindow::saveToSRecord() { saveTo("srec"); }
void MemoryWindow::saveToHex() { saveTo("lst"); }
void MemoryWindow::saveToIntelHex() { saveTo("hex"); }
void MemoryWindow::saveToTIHex() { saveTo("txt"); }
void MemoryWindow::loadFromBinary() { loadFrom("bin"); }
void MemoryWindow::loadFromSRecord() { loadFrom("srec"); }
void MemoryWindow::loadFromHex() { loadFrom("lst"); }
void MemoryWindow::loadFromIntelHex() { loadFrom("hex"); }
void MemoryWindow::loadFromTIHex() { loadFrom("txt"); }

void MemoryWindow::exportToBinary()
{
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    if (!debugger)
        return;
    // The work fills the buffer and the follow-up step reads it, possibly on another thread and
    // after this method has returned, so both share its ownership.
    auto bytes = std::make_shared<QByteArray>();
    runTransfer(
        QStringLiteral("Reading memory"),
        [debugger, space = space(), bytes, start = unsigned(m_startAddress),
         size = unsigned(m_displaySize)](const MemoryFileCommands::Progress &p) {
            DebuggerMemory memory(debugger, space);
            *bytes = MemoryFileCommands::read(memory, start, size, p);
        },
        [bytes] {
            if (g_binaryEditor)
                g_binaryEditor(*bytes);
        });
}

// Stores the settings by property name, each as text. A name added here must also be added to the
// list in loadSession(), or it is saved but not restored.
void MemoryWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    QDomElement e = document.createElement(QStringLiteral("MemoryWindow"));
    static const char *const names[] = {"addressText", "sizeText", "addressSpace", "radix", "dataSize", "autoEvaluate",
                                        "numColumns"};
    for (const char *name : names)
        e.setAttribute(QString::fromLatin1(name), property(name).toString());
    element.appendChild(e);
}

void MemoryWindow::loadSession(QDomDocument &, QDomElement &element)
{
    // Only the first child element is looked at; if it is something else, the current settings
    // stay and are just applied again below.
    const QDomElement e = element.firstChildElement();
    if (e.tagName() == QLatin1String("MemoryWindow")) {
        static const char *const names[] = {"addressText", "sizeText", "addressSpace", "radix", "dataSize",
                                            "autoEvaluate", "numColumns"};
        for (const char *name : names) {
            const QString key = QString::fromLatin1(name);
            // A session without this attribute keeps the present value.
            if (!e.hasAttribute(key))
                continue;
            const QString value = e.attribute(key);
            // Attributes are text, so integer properties are converted first; text that is not a
            // number becomes 0.
            if (property(name).typeId() == QMetaType::Int)
                setProperty(name, value.toInt());
            else
                setProperty(name, value);
        }
    }
    // Brings the width action, its button and the columns into line with the restored table.
    // Previous values are dropped on the way, so nothing shows as changed after loading.
    sizeInBytesSelected(m_table.dataSize());
    for (int i = 0; i < 5; ++i)
        if (radixCodes[i] == int(m_table.radix())) {
            // If this action was not checked yet, the signal runs radixSelected(). If it was,
            // nothing is emitted, so the button is updated explicitly.
            m_radixActions[i]->setChecked(true);
            updateRadixButton();
        }
    formatDisplay();
    redisplay();
}
