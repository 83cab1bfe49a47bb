/*
 * Keeps the ring of cut and copied texts as checkable buttons in a scrolled column, with a
 * parallel list of strings in the environment settings. A new text enters through
 * addClipboardItem, which trims the oldest entries, stores the text and builds a button that
 * becomes the current one of an exclusive group. The constructor fills the ring by the same path
 * from the texts stored earlier. Pasting leaves through the pasteText signal, whether it starts
 * from a button or from its menu; the editor instead reads the current or the joined text and
 * steps through the ring with nextItem.
 */
#include "ide/editor/ClipboardRingWindow.h"

#include "foundation/Seams.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QButtonGroup>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>

ClipboardRingWindow *clipboardRingWindow()
{
    return roster::made<ClipboardRingWindow>("ClipboardRingWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("clipboardRingWindow", "editor", "text cut or copied is not kept in the clipboard ring",
           [] { return clipboardRingWindow() != nullptr; });

namespace {

// One name shared by the buttons: items() finds them by it, and fragmentDelete clears it on a
// button that is about to go.
const QString ButtonName = QStringLiteral("clipboard-ring-button");

QStringList storedTexts()
{
    // Texts may be empty lines, so empty items are kept; an empty setting is an empty ring.
    EnvironmentPropertyValue *v = environment ? environment->clipboardRingContents : nullptr;
    return v && !v->effectiveText().isEmpty() ? v->toStringList(true) : QStringList();
}

// Without an environment or its setting nothing is stored; the buttons then are the whole ring.
void storeTexts(const QStringList &texts)
{
    if (environment && environment->clipboardRingContents)
        environment->clipboardRingContents->setValue(texts);
}

// Twelve entries when there is no setting to ask.
int maxEntries()
{
    return environment && environment->clipboardRingMaxEntries ? environment->clipboardRingMaxEntries->toInt() : 12;
}

// Recolours whatever role the widget uses for its background, on a copy of its palette, and turns
// on the automatic fill, without which Qt would not paint that colour for a plain child widget.
void fillLight(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(w->backgroundRole(), p.color(QPalette::Light));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------

ClipboardToolButton::ClipboardToolButton(QWidget *parent, const QString &text) : QToolButton(parent), m_text(text)
{
    setObjectName(ButtonName);
}

// "a", an empty line, "b", "c" and "d" give a, b and c. A text of line feeds alone gives no lines
// at all. Both the button's height and its painting rely on this one function, so they agree on
// the number of rows.
QStringList ClipboardToolButton::previewLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 3);
}

void ClipboardToolButton::paintEvent(QPaintEvent *event)
{
    // The ordinary button (raised when hovered, sunk when current), without its own label.
    QStylePainter sp(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Text, icon and the menu feature are taken out of the option, so the style draws the bare
    // button and no menu arrow; the preview is painted over it below.
    option.text.clear();
    option.icon = QIcon();
    option.features &= ~QStyleOptionToolButton::HasMenu;
    sp.drawComplexControl(QStyle::CC_ToolButton, option);
    // The style painter has to be ended here: a widget accepts one active painter at a time, and a
    // second one follows.
    sp.end();
    Q_UNUSED(event);

    QPainter p(this);
    p.drawPixmap(3, 2, *getTextFragmentIconPixmap());
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics metrics(font());
    // The room for a line is taken from the viewport of the nearest scroll area among the parents,
    // less 45 pixels for the icon and the margins: a viewport of 300 leaves 255. Outside a scroll
    // area it stays at 200.
    int width = 200;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QScrollArea *>(w)) {
            width = view->viewport()->width() - 45;
            break;
        }
    }
    const QStringList lines = previewLines(m_text);
    for (int i = 0; i < lines.size(); ++i) {
        // Simplifying first turns tabs and indentation into single blanks, so the short preview
        // starts with visible text.
        const QString line = qEllipsifyText(lines.at(i).simplified(), metrics, width);
        // Baselines, one line spacing apart: with a spacing of 15 and an ascent of 12 they lie at
        // 13, 28 and 43.
        p.drawText(24, i * metrics.lineSpacing() + metrics.ascent() + 1, line);
    }
}

void ClipboardScrollView::paintEvent(QPaintEvent *event)
{
    // A plain box frame is drawn here in the palette's mid colour; other frames, and the frameless
    // state the ring's constructor sets, go to the base class.
    if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain) {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Mid));
        pen.setWidth(lineWidth());
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const int half = lineWidth() / 2;
        // Keeps the pen's whole width inside the frame. At width 1 the rectangle loses one pixel
        // at the right and bottom, since drawRect reaches one further; at width 2 each side moves
        // in by one.
        p.drawRect(frameRect().adjusted(half, half, -half - 1 + (lineWidth() % 2 ? 0 : 1), -half - 1 + (lineWidth() % 2 ? 0 : 1)));
        return;
    }
    QScrollArea::paintEvent(event);
}

// ---------------------------------------------------------------------------------------------

ClipboardRingWindow::ClipboardRingWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                                         const QString &objectName)
    : OmbrelDockWindow(title, icon, name, parent, objectName)
{
    m_scrollView = new ClipboardScrollView(this);
    fillLight(m_scrollView);
    // The column follows the viewport's width, so there is nothing to scroll sideways and that bar
    // can stay off.
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setLineWidth(1);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fillLight(m_scrollView->viewport());

    m_groupBox = new QWidget;
    fillLight(m_groupBox);
    m_group = new QButtonGroup(m_groupBox);
    // Exclusive, so checking a button unchecks the one before: "current" is simply the checked
    // button.
    m_group->setExclusive(true);
    m_layout = new QVBoxLayout(m_groupBox);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    m_layout->setAlignment(Qt::AlignTop);
    m_scrollView->setWidget(m_groupBox);

    if (::actions) {
        for (const char *command : {"EditPasteAll", "EditClearClipboardRing"}) {
            if (OmbrelAction *action = ::actions->command(QString::fromLatin1(command)))
                action->addTo(toolbar());
        }
        ::actions->connectCommand(QStringLiteral("EditClearClipboardRing"), this, [this] { clearRing(); });
    }
    frameLayout()->addWidget(m_scrollView, 100);
    m_groupBox->show();

    // The stored texts are read before the setting is emptied, because addClipboardItem writes
    // each of them back. Without the emptying they would be stored twice; with saving turned off
    // the setting is left empty.
    const QStringList stored = storedTexts();
    storeTexts({});
    if (environment && environment->clipboardRingSave && environment->clipboardRingSave->toBool()) {
        for (const QString &text : stored)
            addClipboardItem(text);
    }
    setFocusProxy(m_groupBox);
}

ClipboardRingWindow::~ClipboardRingWindow()
{
    qDeleteAll(m_buttons);
}

QList<ClipboardToolButton *> ClipboardRingWindow::items() const
{
    QList<ClipboardToolButton *> found;
    // The search gives the children in the parent's order and may meet a button no longer in the
    // list, so it is filtered and then sorted by the list's own order.
    for (ClipboardToolButton *b : m_groupBox->findChildren<ClipboardToolButton *>(ButtonName)) {
        if (m_buttons.contains(b))
            found << b;
    }
    // In the order they were made.
    std::sort(found.begin(), found.end(), [this](auto *a, auto *b) { return m_buttons.indexOf(a) < m_buttons.indexOf(b); });
    return found;
}

QString ClipboardRingWindow::firstText() const
{
    for (ClipboardToolButton *b : items()) {
        if (b->isChecked())
            return b->fragment();
    }
    return QString();
}

// Looks from the newest back, firstText from the oldest on. With the group exclusive both meet the
// same button; an empty string means that none is checked.
QString ClipboardRingWindow::currentText() const
{
    const QList<ClipboardToolButton *> all = items();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->isChecked())
            return (*it)->fragment();
    }
    return QString();
}

// The texts are joined oldest first with nothing between them; line ends come from the fragments
// themselves.
QString ClipboardRingWindow::allText() const
{
    QString text;
    for (ClipboardToolButton *b : items())
        text += b->fragment();
    return text;
}

void ClipboardRingWindow::nextItem()
{
    const QList<ClipboardToolButton *> all = items();
    const int n = int(all.size());
    if (n == 0)
        return;
    int a = 0;
    for (int i = 0; i < n; ++i) {
        if (all.at(i)->isChecked())
            a = i;
    }
    // One step towards the older entries, wrapping round: of three, index 2 goes to 1 and index 0
    // to 2. With none checked a stays 0, so the newest is taken.
    all.at((a + n - 1) % n)->setChecked(true);
}

void ClipboardRingWindow::addClipboardItem(const QString &text)
{
    // A repeat of the current text and a lone line end make no entry. An older text copied again
    // does, since only the current one is compared.
    if (text.isEmpty() || text == currentText() || text == QLatin1String("\n") || text == QLatin1String("\r"))
        return;
    QStringList stored = storedTexts();
    while (stored.size() > maxEntries()) {
        // The oldest goes first, at the front of both the stored list and the buttons. The button
        // is deleted directly, which also takes it out of its layout and group.
        stored.removeFirst();
        if (!m_buttons.isEmpty())
            delete m_buttons.takeFirst();
    }
    stored << text;
    storeTexts(stored);

    auto *button = new ClipboardToolButton(m_groupBox, text);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    fillLight(button);
    button->setFont(monospaceFont(10));
    const int n = std::min<int>(3, int(ClipboardToolButton::previewLines(text).size()));
    // Up to three lines of the preview font and four pixels: a spacing of 15 and two lines give
    // 34. It is fixed because the size hint says nothing about the text.
    button->setFixedHeight(QFontMetrics(button->font()).lineSpacing() * n + 4);
    button->setCheckable(true);
    m_group->addButton(button);
    button->setChecked(true);

    // Both actions have the button as their parent; fragmentPaste and fragmentDelete find the
    // button through the sender's parent, so this must stay so.
    auto *paste = new OmbrelAction(QStringLiteral("Paste"), QIcon(*getEditPastePixmap()), QStringLiteral("&Paste"), QKeySequence(), button);
    paste->setStatusTip(QStringLiteral("Pastes the item into the active document."));
    paste->setWhatsThis(QStringLiteral("<b>Paste&nbsp</b><p>Copies the contents of the clipboard ring item to the insertion point and removes any selection."));
    auto *remove = new OmbrelAction(QStringLiteral("Delete"), QIcon(*getActionDeletePixmap()), QStringLiteral("&Delete"), QKeySequence(), button);
    remove->setStatusTip(QStringLiteral("Removes the item from the clipboard ring."));
    remove->setWhatsThis(QStringLiteral("<b>Delete</b><p>Removes the item from the clipboard ring."));
    auto *menu = new OmbrelPopupMenu(button);
    menu->addAction(paste);
    menu->addAction(remove);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);

    // New buttons go to the top of the layout but to the end of the list: the list runs from old
    // to new, the screen from new to old.
    m_layout->insertWidget(0, button);
    m_buttons << button;
    button->show();
    connect(paste, &QAction::triggered, this, &ClipboardRingWindow::fragmentPaste);
    connect(remove, &QAction::triggered, this, &ClipboardRingWindow::fragmentDelete);
    connect(button, &QToolButton::clicked, this, &ClipboardRingWindow::fragmentClicked);
}

void ClipboardRingWindow::clearRing()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    storeTexts({});
}

void ClipboardRingWindow::fragmentClicked()
{
    if (auto *b = qobject_cast<ClipboardToolButton *>(sender()))
        emit pasteText(b->fragment());
}

void ClipboardRingWindow::fragmentDelete()
{
    auto *b = sender() ? qobject_cast<ClipboardToolButton *>(sender()->parent()) : nullptr;
    // A button that is no longer in the list is left alone, so a second request for the same one
    // does nothing.
    if (!b || !m_buttons.removeOne(b))
        return;
    // Out of the group at once, so no later query sees it as current.
    m_group->removeButton(b);
    // Without its name items() cannot find it any more. The deletion waits for the event loop,
    // because this runs inside a signal of an action the button owns.
    b->setObjectName(QString());
    b->hide();
    b->deleteLater();
}

void ClipboardRingWindow::fragmentPaste()
{
    if (auto *b = sender() ? qobject_cast<ClipboardToolButton *>(sender()->parent()) : nullptr)
        emit pasteText(b->fragment());
}

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("ClipboardRingWindow::pasteText", "clipboard ring pastes into the editor",
           "a double-click in the clipboard ring pastes nothing",
           [] { return seams::isConnected("ClipboardRingWindow::pasteText"); });
