// Pictures of the common widgets in their main states, written to the build tree to be looked
// at (clipped text, overlaps, colours, icons); QT_SCALE_FACTOR=2 gives the same at twice the
// size (with DRAVO_RENDER_SUFFIX naming the files apart).
#include "ide/dialogs/ColorButtons.h"
#include "ide/dialogs/FlowLayout.h"
#include "ide/dialogs/FolderListViewItem.h"
#include "ide/dialogs/MatchComboBox.h"
#include "ide/dialogs/ProgressLabel.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "ui/docking/dialogs/DisclosurePanel.h"

#include "foundation/images/ImageGetters.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Fills real widgets with sample content and writes each finished window as a PNG to be judged by
// eye. The tests build their widgets under one parent window, or take a popup or list from its
// owner, and hand it to save(), which settles, grabs and stores it under the path from
// picturePath(). The automatic checks on a picture are few: it is not null, it could be written,
// and it holds more than one colour. The match list test also checks which platform warnings came
// up on the way.
QString picturePath(const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/dialogs/pictures");
    // mkpath() also succeeds when the directory is already there, so it can run for each picture.
    // Its result is not looked at: a directory that could not be made shows up as a failed write
    // in save().
    QDir().mkpath(dir);
    // An unset variable gives an empty string, so "colours" becomes colours.png; with the suffix
    // "-2x" it becomes colours-2x.png.
    return dir + QLatin1Char('/') + name + qEnvironmentVariable("DRAVO_RENDER_SUFFIX") + QStringLiteral(".png");
}

// Popups are drawn without being shown: shown, they would grab the keyboard.
void save(QWidget &w, const QString &name, bool show = true)
{
    // Both branches give the widget its final style and fonts before the grab; show() does so as
    // part of showing, ensurePolished() without a window appearing.
    if (show)
        w.show();
    else
        w.ensurePolished();
    // Lets the pending show, layout and resize events run, so that the grab sees the children in
    // their final places.
    QApplication::processEvents();
    const QPixmap picture = w.grab();
    // A failing ASSERT leaves only this helper, not the test that called it, so a test with
    // several pictures still goes on to the next.
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    ASSERT_TRUE(picture.save(picturePath(name))) << name.toStdString();
    // Something was drawn: the picture is not one colour.
    const QImage image = picture.toImage();
    // Each second pixel of each second row is compared with the top left one, and both loops stop
    // at the first difference.
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 2)
        for (int x = 0; x < image.width() && !varied; x += 2)
            varied = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(varied) << name.toStdString();
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    return label;
}

TEST(DialogWidgetsRender, DisclosureWidgetsAndTitleLabels)
{
    QWidget window;
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(caption(QStringLiteral("Title labels"), &window));
    // The last argument scales the inherited font: 10 points at 1.3 give 13.
    auto *plain = new TitleLabel(*getBigRevealNormalPixmap(), QStringLiteral("Property &Sheet"), &window, 1.3);
    plain->setAuxText(QStringLiteral("3 changed"));
    plain->setLineColor(QColor(128, 128, 128));
    layout->addWidget(plain);
    auto *filled = new TitleLabel(QStringLiteral("Dashboard Section"), &window, 1.1);
    filled->setBackgroundFill(OmbrelLinearGradient(33));
    filled->setPixmap(*getWindowHideToolbarPixmap());
    // An icon at the right takes another way through the painting: the pixmap moves to the right
    // edge and no rule is drawn.
    filled->setIconAlignment(Qt::AlignRight);
    layout->addWidget(filled);

    layout->addWidget(caption(QStringLiteral("Panels: concealed, revealed (office), revealed (vista, strip)"), &window));
    // Panels start concealed, so this one needs no call for its state, and its aux text is visible
    // in the picture.
    auto *concealed = new DisclosurePanel(QStringLiteral("Fin&d options:"), &window);
    concealed->titleWidget()->titleLabel()->setAuxText(QStringLiteral("match case, regexp"));
    concealed->panelLayout()->addWidget(new QCheckBox(QStringLiteral("Match &case"), concealed->panel()));
    concealed->setFrameStyle(QFrame::Box | QFrame::Plain);
    layout->addWidget(concealed);
    auto *revealed = new DisclosurePanel(DisclosureWidget::ButtonLeft, QStringLiteral("&Advanced"), &window);
    // Revealing turns the aux text off, so these words must be missing from the picture.
    revealed->titleWidget()->titleLabel()->setAuxText(QStringLiteral("hidden while revealed"));
    revealed->panelLayout()->addWidget(new QCheckBox(QStringLiteral("Search &dependencies"), revealed->panel()));
    revealed->panelLayout()->addWidget(new QCheckBox(QStringLiteral("Match &whole word"), revealed->panel()));
    // With this style the arrow button shows only while the pointer is over the bar; without this
    // call the picture would lack it.
    revealed->titleWidget()->setShowAlways(true);
    revealed->reveal();
    layout->addWidget(revealed);
    auto *vista = new DisclosurePanel(QStringLiteral("Dashboard pane"), &window, nullptr, 1.4);
    // The vista style switches the button to always shown by itself, so no setShowAlways() is
    // needed here.
    vista->titleWidget()->setVistaPanelStyle();
    vista->setGradient(OmbrelLinearGradient(33));
    vista->panelLayout()->addWidget(new QLabel(QStringLiteral("Pane contents over two\nlines of text"), vista->panel()));
    vista->reveal();
    layout->addWidget(vista);
    // The height is asked for last, once the contents are in and two panels are revealed, so that
    // the hint covers the open bodies.
    window.resize(460, window.sizeHint().height());
    save(window, QStringLiteral("disclosure"));
}

TEST(DialogWidgetsRender, ColourPickers)
{
    QWidget window;
    window.setAutoFillBackground(true);
    auto *layout = new QGridLayout(&window);
    layout->addWidget(caption(QStringLiteral("Push buttons: Lime, Automatic"), &window), 0, 0);
    auto *push = new ColorPushButton(QColor(153, 204, 0), &window);
    // A default-constructed QColor is invalid; that is how the button is told to stand for
    // "Automatic" and not for a colour.
    auto *automatic = new ColorPushButton(QColor(), &window);
    layout->addWidget(push, 0, 1);
    layout->addWidget(automatic, 0, 2);
    layout->addWidget(caption(QStringLiteral("Tool buttons: Rose, Dark Blue (big)"), &window), 1, 0);
    auto *tool = new ColorToolButton(QColor(255, 153, 204), &window);
    auto *big = new ColorToolButton(QColor(0, 0, 128), &window);
    big->setIconSize(QSize(32, 32));
    layout->addWidget(tool, 1, 1);
    layout->addWidget(big, 1, 2);
    layout->addWidget(caption(QStringLiteral("Grid (Sea Green marked)"), &window), 2, 0);
    auto *grid = new ColorGrid(&window);
    grid->setColor(QColor(51, 153, 102));
    // Row 2, column 1, one row high and two columns wide: the grid sits under both buttons of the
    // rows above.
    layout->addWidget(grid, 2, 1, 1, 2);
    save(window, QStringLiteral("colours"));

    // The push button's drop-down as it opens: the palette and "Automatic".
    ColorPushButton menuOwner(QColor(255, 0, 0), nullptr);
    menuOwner.grid()->setColor(QColor(255, 0, 0));
    OmbrelPopupMenu *popup = menuOwner.popupMenu();
    // The popup is never shown, so its size must be set here from its contents before the grab.
    popup->adjustSize();
    save(*popup, QStringLiteral("colour-popup"), false);
}

// A match source with five fixed rows. The filter never removes a row; it only decides which part
// of each text is marked, so rows 0 to 4 exist whatever is typed.
class Candidates : public MatchIterator
{
public:
    QList<MatchData> matches(const QString &filter) override
    {
        QList<MatchData> out;
        for (const char *name : {"main.c", "Makefile", "crt0.s", "memory_map.xml", "startup_code_for_the_board.s"}) {
            MatchData m;
            m.text = QString::fromLatin1(name);
            // Only the text is lowered, so a filter must be in lower case to hit. "ma" gives 0 for
            // "main.c" and "Makefile", 7 for "memory_map.xml" and -1 for the other two.
            m.start = int(m.text.toLower().indexOf(filter));
            // Rows without a hit get length 0, so no characters are marked; an empty filter gives
            // start 0 and length 0.
            m.length = m.start < 0 ? 0 : int(filter.size());
            m.pixmap = *getGenericTextDocumentPixmap();
            out.append(m);
        }
        return out;
    }
};

TEST(DialogWidgetsRender, MatchList)
{
    dravo::test::WarningCapture platform; // offscreen, the candidate list's window cannot be raised
    // Declared before the combo, which is given its address, and therefore destroyed after it.
    Candidates source;
    MatchComboBox combo(&source, nullptr);
    combo.refreshMatches();
    // Typed "m": the prefix rows and the match highlighting; badges on two rows.
    combo.QComboBox::lineEdit()->blockSignals(true);
    // The edit's signals are blocked around this line, so nothing connected to them reacts to the
    // text; the explicit refresh below brings the list up to date.
    combo.QComboBox::lineEdit()->setText(QStringLiteral("ma"));
    combo.QComboBox::lineEdit()->blockSignals(false);
    combo.refreshMatches();
    OmbrelListBox *list = combo.matchList();
    // Badges go on after the last refresh, to the items the list holds now. Row 4 is the last of
    // the five rows.
    static_cast<MatchListBoxItem *>(list->item(0))->setBadge(QStringLiteral("Project"));
    static_cast<MatchListBoxItem *>(list->item(4))->setBadge(QStringLiteral("Package"));
    list->setCurrentRow(0);
    // Room for five rows, the frame on both sides and 4 spare pixels: rows of 20 with a frame of 1
    // give 100 + 2 + 4 = 106.
    list->resize(MatchComboBox::listWidth, 5 * list->sizeHintForRow(0) + 2 * list->frameWidth() + 4);
    save(*list, QStringLiteral("match-list"));
    list->hide();
    combo.resize(300, combo.sizeHint().height());
    save(combo, QStringLiteral("match-combo"));
    // No warning at all passes too; any text other than this one fails.
    for (const QString &warning : platform.take())
        EXPECT_EQ(warning, QStringLiteral("This plugin does not support raise()"));
}

TEST(DialogWidgetsRender, FolderRowsProgressAndCheckBox)
{
    QWidget window;
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    auto *view = new OmbrelListView(&window);
    view->setHeaderHidden(true);
    auto *open = new FolderListViewItem(view, QStringLiteral("Source Files"));
    new FolderListViewItem(open, QStringLiteral("Drivers"));
    new FolderListViewItem(view, open, QStringLiteral("System Files (closed)"));
    open->setOpen(true);
    view->setFixedHeight(90);
    layout->addWidget(view);
    // Out of 4 steps, 1 draws a quarter of the progress and 4 the full state.
    for (const auto &[progress, text] : {std::pair{1, QStringLiteral("Compiling main.c")},
                                         std::pair{4, QStringLiteral("Linking p.elf, a long status text that must be shortened with an ellipsis")}}) {
        auto *label = new ProgressLabel(&window);
        label->setTotalSteps(4);
        label->setProgress(progress);
        label->setText(text);
        // The fixed width forces the second, long text to be shortened instead of widening the
        // window.
        label->setFixedSize(300, 20);
        layout->addWidget(label);
    }
    // Static, so that the class and the value outlive the window whose check box is given the
    // value's address. The value points at the class and is destroyed before it.
    static PropertyClass boolean(QStringLiteral("Test/Flag"), PropertyClass::Boolean);
    static SimplePropertyValue value(&boolean, QStringLiteral("Yes"));
    auto *box = new BooleanCheckBoxPropertyAcceptor(&window, &value, QStringLiteral("Enable the &feature"));
    layout->addWidget(box);
    auto *flowHost = new QWidget(&window);
    auto *flow = new FlowLayout(flowHost, 0, 5);
    for (const char *t : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"})
        flow->addWidget(new QPushButton(QString::fromLatin1(t), flowHost));
    // The height depends on where the rows wrap, so it is worked out for the same 300 pixels the
    // host gets, after all eight buttons are in.
    flowHost->setFixedSize(300, flow->heightForWidth(300));
    layout->addWidget(flowHost);
    window.resize(320, window.sizeHint().height());
    save(window, QStringLiteral("rows-progress-flow"));
}

} // namespace
