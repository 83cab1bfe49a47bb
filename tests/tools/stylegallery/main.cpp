// stylegallery <directory>: shows a gallery of every toolkit widget in each look and saves
// gallery-base.png, gallery-office2007.png and gallery-mac.png there. Needs a display.
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/widgets/WidgetStrip.h"
#include "ui/toolkit/styles/OmbrelMacStyle.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/styles/OmbrelStyle.h"
#include "ui/toolkit/widgets/CheckSlider.h"
#include "ui/toolkit/widgets/LinkButton.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

using G = OmbrelLinearGradient;

namespace {

// Draws the icon at run time, so the gallery needs no image files. The outline is the fill colour
// darkened by a factor of 1.6: a value of 200 becomes 125.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content, so the corners outside the rounded square must be
    // cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setBrush(colour);
    p.setPen(colour.darker(160));
    // The rectangle runs from 1.5 to 1.5 + 13 = 14.5, which leaves room for the one-pixel outline
    // within the 16 pixels.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    // Painting ends before the pixmap is copied into the icon, so the copy isn't made from a
    // device still being painted on.
    p.end();
    return QIcon(pixmap);
}

// Runs the event loop for at least ms milliseconds, so that showing, layout, repaints and timers
// take effect before a grab. processEvents returns early when nothing is pending, hence the loop
// on elapsed time; the 20 ms limit keeps a steady flow of events from overrunning the wait by
// much.
void settle(int ms = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Makes an auto-raise button for a tool bar or strip. With checked set the button is both
// checkable and on; otherwise it can't be toggled at all. name becomes the object name, apart from
// the visible text.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, bool checked = false)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(swatch(QColor(60, 120, 200)));
    b->setAutoRaise(true);
    // This has to come before setChecked, which has no effect on a button that isn't checkable.
    b->setCheckable(checked);
    b->setChecked(checked);
    return b;
}

// Builds a fresh, still hidden window and hands it to the caller. Widgets made without a parent
// get one when a layout, splitter or the window takes them, so deleting the window deletes them
// too. The grid has three columns: buttons and fields in row 0, the tree and list below them, the
// strips beside both rows, and the ribbon across row 2.
std::unique_ptr<QMainWindow> gallery()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Style gallery"));
    QMenu *file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Open"));
    window->menuBar()->addMenu(QStringLiteral("&Edit"));
    window->menuBar()->addMenu(QStringLiteral("&Debug"));

    QToolBar *bar = window->addToolBar(QStringLiteral("Main"));
    bar->addWidget(toolButton(bar, QStringLiteral("open"), QStringLiteral("Open")));
    bar->addWidget(toolButton(bar, QStringLiteral("wrap"), QStringLiteral("Wrap"), true));
    bar->addWidget(toolButton(bar, QStringLiteral("stop-button"), QStringLiteral("Stop")));
    bar->addSeparator();
    auto *drop = toolButton(bar, QStringLiteral("build"), QStringLiteral("Build"));
    // setMenu doesn't take ownership, so the menu is made a child of its button and goes with it.
    auto *dropMenu = new QMenu(drop);
    dropMenu->addAction(QStringLiteral("Rebuild"));
    drop->setMenu(dropMenu);
    // Gives the button a separate arrow part for the menu; "Targets" in the ribbon uses
    // InstantPopup instead, where a press anywhere on the button opens the menu.
    drop->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addWidget(drop);
    bar->addWidget(toolButton(bar, QStringLiteral("step:flat"), QStringLiteral("Step")));
    auto *barCombo = new QComboBox(bar);
    barCombo->addItems({QStringLiteral("Debug"), QStringLiteral("Release")});
    bar->addWidget(barCombo);

    auto *central = new QWidget;
    auto *grid = new QGridLayout(central);

    // A ribbon of two panels: a stack of large buttons, then a stack with a strip.
    auto *band = new FluentRibbon;
    auto *build = new FluentPanel(QStringLiteral("Build"), band);
    for (const char *text : {"Make", "Clean"}) {
        auto *b = new FluentToolButton(build);
        b->setText(QString::fromLatin1(text));
        b->setIcon(swatch(QColor(70, 150, 90)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        build->addWidget(b);
        build->startTopAlignedStack();
    }
    auto *run = new FluentPanel(QStringLiteral("Run"), band);
    run->startTopAlignedStack();
    run->startStrip();
    for (const char *text : {"Go", "Step", "Stop"}) {
        auto *b = new FluentToolButton(run);
        b->setText(QString::fromLatin1(text));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(swatch(QColor(200, 90, 60)));
        b->setAutoRaise(true);
        run->addWidget(b);
    }
    auto *menuButton = new FluentToolButton(run);
    menuButton->setText(QStringLiteral("Targets"));
    menuButton->setMenu(new QMenu(menuButton));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setAutoRaise(true);
    run->startStrip();
    run->addWidget(menuButton);
    band->done();
    grid->addWidget(band, 2, 0, 1, 3);
    auto *buttons = new QGroupBox(QStringLiteral("Buttons"));
    auto *bl = new QVBoxLayout(buttons);
    auto *normal = new QPushButton(QStringLiteral("Normal"));
    auto *def = new QPushButton(QStringLiteral("Default"));
    // The default flag reaches the style through the button's option, so this button can be drawn
    // differently from "Normal".
    def->setDefault(true);
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    bl->addWidget(normal);
    bl->addWidget(def);
    bl->addWidget(disabled);
    bl->addWidget(new QCheckBox(QStringLiteral("Check box")));
    bl->addWidget(new QRadioButton(QStringLiteral("Radio button")));
    bl->addWidget(new CheckSlider(QStringLiteral("Interrupts"), nullptr));
    bl->addWidget(new PlainLinkButton(nullptr, QStringLiteral("Read the notes"), QString()));
    grid->addWidget(buttons, 0, 0);

    auto *fields = new QGroupBox(QStringLiteral("Fields"));
    auto *fl = new QVBoxLayout(fields);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Windows combo"), QStringLiteral("Two")});
    auto *flatCombo = new QComboBox;
    flatCombo->setObjectName(QStringLiteral("<flat-combo"));
    flatCombo->addItems({QStringLiteral("Flat combo"), QStringLiteral("Two")});
    fl->addWidget(combo);
    fl->addWidget(flatCombo);
    auto *spin = new QSpinBox;
    spin->setValue(42);
    fl->addWidget(spin);
    auto *edit = new OmbrelLineEdit(QString(), nullptr);
    edit->setDescription(QStringLiteral("Description text"));
    fl->addWidget(edit);
    fl->addWidget(new SearchBox(nullptr, "Search"));
    fl->addWidget(new OmbrelLabel(QStringLiteral("An OmbrelLabel"), nullptr));
    auto *progress = new OmbrelProgressBar;
    progress->setProgress(60, 100);
    progress->setMinimumHeight(18);
    fl->addWidget(progress);
    grid->addWidget(fields, 0, 1);

    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    auto *top = new QTreeWidgetItem(tree, {QStringLiteral("Registers"), QString()});
    new QTreeWidgetItem(top, {QStringLiteral("R0"), QStringLiteral("0x20000000")});
    new QTreeWidgetItem(top, {QStringLiteral("R1"), QStringLiteral("0x00000001")});
    auto *peripherals = new QTreeWidgetItem(tree, {QStringLiteral("Peripherals"), QString()});
    peripherals->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("GPIOA")}));
    top->setExpanded(true);
    // Enabling sorting sorts at once by the header's current column and order, so both are chosen
    // first. "Peripherals" therefore ends up above "Registers", although it was added second.
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setSortingEnabled(true);
    auto *list = new OmbrelListBox;
    for (int i = 0; i < 30; ++i)
        list->addItem(QStringLiteral("List entry %1").arg(i));
    auto *splitter = new QSplitter;
    splitter->addWidget(tree);
    splitter->addWidget(list);
    grid->addWidget(splitter, 1, 0, 1, 2);

    auto *strips = new QGroupBox(QStringLiteral("Strips"));
    auto *sl = new QVBoxLayout(strips);
    auto *strip = new WidgetStrip;
    strip->addWidget(toolButton(strip, QStringLiteral("a"), QStringLiteral("A")));
    strip->addWidget(toolButton(strip, QStringLiteral("b"), QStringLiteral("B"), true));
    strip->addSeparator();
    strip->addWidget(new QLabel(QStringLiteral("Strip label")));
    strip->addStretch(1);
    sl->addWidget(strip);
    sl->addWidget(new PaletteStrip(nullptr, "palette", PaletteStrip::UserColors, true));
    auto *scroll = new QScrollBar(Qt::Horizontal);
    scroll->setRange(0, 100);
    // The slider's share of the groove is page step / (range + page step), here 20 / (100 + 20),
    // or one sixth.
    scroll->setPageStep(20);
    scroll->setValue(30);
    sl->addWidget(scroll);
    sl->addStretch(1);
    grid->addWidget(strips, 0, 2, 2, 1);

    window->setCentralWidget(central);
    auto *status = new OmbrelStatusBar(window.get());
    window->setStatusBar(status);
    status->showMessage(QStringLiteral("Ready"));
    window->resize(1000, 640);
    return window;
}

// Takes both pictures under the application style set at the time, so the caller must set it
// first. The window is built anew on each call and deleted on return. Returns false only when the
// image can't be written.
bool capture(const QString &directory, const QString &look)
{
    std::unique_ptr<QMainWindow> window = gallery();
    window->show();
    window->activateWindow();
    // show() only starts the process; the window must be laid out and activated before it is
    // grabbed.
    settle(300);
    QImage shot = window->grab().toImage();

    // An open menu with its highlight, a check box, a shortcut badge and a disabled item.
    OmbrelPopupMenu menu(window.get());
    menu.addAction(swatch(QColor(200, 80, 40)), QStringLiteral("Open file"));
    // QMenu shows the text after the tab in the shortcut column; no real shortcut is registered.
    QAction *active = menu.addAction(QStringLiteral("Go to line\tCtrl+G"));
    QAction *check = menu.addAction(QStringLiteral("Word wrap"));
    check->setCheckable(true);
    check->setChecked(true);
    menu.addAction(QStringLiteral("Build\tF7") + QChar(0x21E5));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Disabled entry"))->setEnabled(false);
    menu.addMenu(QStringLiteral("Recent files"))->addAction(QStringLiteral("main.c"));
    // popup() returns at once, unlike exec(), so the code can go on to highlight an entry and grab
    // the open menu.
    menu.popup(window->mapToGlobal(QPoint(40, 60)));
    settle(200);
    // The highlight is set once the menu is up, and the second wait lets it be painted.
    menu.setActiveAction(active);
    settle(150);
    const QImage menuShot = menu.grab().toImage();
    menu.close();

    // The extra 20 pixels are a gap of 10 between the pictures and a margin of 10 on the right.
    // With a window 1000 wide and a menu 200 wide the sheet is 1220 wide, and the menu covers x
    // from 1010 to 1209.
    QImage sheet(shot.width() + menuShot.width() + 20, qMax(shot.height(), menuShot.height()), QImage::Format_ARGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter p(&sheet);
    p.drawImage(0, 0, shot);
    p.drawImage(shot.width() + 10, 10, menuShot);
    p.end();
    // filePath only joins the names. The directory isn't created, so a missing one shows up as a
    // failed save. The suffix selects the PNG format.
    const QString path = QDir(directory).filePath(QStringLiteral("gallery-%1.png").arg(look));
    if (!sheet.save(path)) {
        std::fprintf(stderr, "stylegallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

// Exits with 0 when every look was saved, 1 at the first that couldn't be, leaving the earlier
// images in place, and 2 for a wrong argument count.
int main(int argc, char **argv)
{
    // QApplication removes the options it recognises from argc and argv, so the count is checked
    // afterwards: "-platform NAME DIR" still leaves argc at 2.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stylegallery <directory>\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    struct Look {
        const char *name;
        QStyle *(*make)();
    };
    // Factories rather than ready styles, because setStyle takes ownership and deletes the
    // previous style. The casts give each lambda the exact return type that the function pointer
    // needs.
    const Look looks[] = {
        {"base", [] { return static_cast<QStyle *>(new OmbrelStyle); }},
        {"office2007", [] { return static_cast<QStyle *>(new OmbrelOffice2007Style); }},
        {"mac", [] { return static_cast<QStyle *>(new OmbrelMacStyle); }},
    };
    for (const Look &look : looks) {
        // Set before capture() builds its window, so the widgets are created under the new look.
        QApplication::setStyle(look.make());
        if (!capture(directory, QString::fromLatin1(look.name)))
            return 1;
    }
    return 0;
}
