// Widget strips: rows, separators per look, margins; the palette strip's rows, signals and
// when it closes its window; glass buttons of strips in the Mac look.
#include "ui/toolkit/widgets/WidgetStrip.h"
#include "ui/toolkit/styles/OmbrelMacStyle.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"

#include "WidgetSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOption>
#include <QToolButton>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// Builds widget strips, palette strips and tool buttons and checks the layouts, signals and pixels
// they produce. The small helpers reach into a strip's row layouts, so that the tests can state
// what a row holds after newStrip, addWidget or addSeparator. The palette tests click real buttons
// in a real window, because the order of the two signals and the closing of a popup show only
// there. The painting tests compare image pixels with colours taken from the same gradients the
// Mac look uses.
int rowCount(const WidgetStrip &strip) { return strip.rows()->count(); }

// The index must be in range: itemAt gives null past the end and the result is used at once. The
// tests therefore assert the row count before they ask for a row. The static cast holds because a
// strip's rows are box layouts.
QBoxLayout *rowAt(const WidgetStrip &strip, int i) { return static_cast<QBoxLayout *>(strip.rows()->itemAt(i)->layout()); }

TEST(WidgetStrip, RowsSeparatorsAndMargin)
{
    WidgetStrip strip;
    EXPECT_EQ(strip.frameStyle(), int(QFrame::NoFrame));
    ASSERT_EQ(rowCount(strip), 1);
    EXPECT_EQ(rowAt(strip, 0)->count(), 0);
    // A new strip is appended even though the first row is still empty; the empty row is neither
    // reused nor dropped, so the count goes from 1 to 2.
    strip.newStrip();
    ASSERT_EQ(rowCount(strip), 2);
    EXPECT_EQ(rowAt(strip, 0)->count(), 0);
    EXPECT_EQ(strip.currentRow(), rowAt(strip, 1));
    EXPECT_EQ(strip.currentRow()->alignment(), Qt::AlignLeft);

    // A separator as wide as the look's separator extent; none under the Mac look.
    OmbrelStyle base;
    OmbrelMacStyle mac;
    struct Case {
        QStyle *style;
        int added;
    };
    for (const Case &c : {Case{&base, 1}, Case{&mac, 0}}) {
        WidgetStrip s;
        s.setStyle(c.style);
        s.addWidget(new QLabel(QStringLiteral("x"), &s));
        s.addSeparator();
        ASSERT_EQ(s.currentRow()->count(), 1 + c.added);
        if (c.added) {
            QWidget *separator = s.currentRow()->itemAt(1)->widget();
            ASSERT_NE(separator, nullptr);
            // Qt does not hand a style set on a parent to its children, so the separator needs the
            // look set on itself before its size hint can follow that look's separator extent of
            // 5.
            separator->setStyle(c.style);
            EXPECT_EQ(separator->sizeHint(), QSize(5, 0));
            EXPECT_FALSE(separator->isEnabled());
        }
    }

    // setMargin puts the space round the rows and leaves the frame alone.
    WidgetStrip margined;
    auto *label = new QLabel(QStringLiteral("label"), &margined);
    margined.addWidget(label);
    margined.setMargin(4);
    margined.resize(200, 40);
    margined.show();
    QApplication::processEvents();
    // Activating the layout by hand settles the label's geometry before it is read, whatever the
    // event loop has delivered so far.
    margined.rows()->activate();
    EXPECT_EQ(label->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(margined.frameWidth(), 0);
    EXPECT_EQ(margined.contentsMargins(), QMargins());
}

TEST(WidgetStrip, SeparatorPaintsTheToolBarSeparator)
{
    OmbrelOffice2007Style office;
    QWidget parent;
    parent.setStyle(&office);
    WidgetStripSeparator separator(&parent);
    separator.setStyle(&office);
    separator.resize(5, 20);
    const QImage image = paintWidget(&separator);
    ASSERT_EQ(image.size(), QSize(5, 20));
    // In a 5 pixel wide separator the blue line stands in column 2 and the white one in column 3.
    // Row 5 is far enough from both ends to lie in the two lines.
    EXPECT_EQ(QColor(image.pixel(2, 5)), QColor(154, 198, 255));
    EXPECT_EQ(QColor(image.pixel(3, 5)), QColor(Qt::white));
}

TEST(PaletteStrip, RowsOfColoursThenClear)
{
    struct Case {
        PaletteStrip::Colors colors;
        int perRow;
    };
    for (const Case &c : {Case{PaletteStrip::UserColors, 5}, Case{PaletteStrip::BookmarkColors, 10}}) {
        PaletteStrip strip(nullptr, "palette", c.colors, true);
        const QStringList names = PaletteStrip::gradientNames(c.colors);
        ASSERT_FALSE(names.isEmpty());
        // Division rounded up. With 12 names and 5 to a row, (12 + 4) / 5 gives 3 rows, and the
        // last one holds 12 - 10 = 2 buttons. One more row follows for the Clear button.
        const int colourRows = (int(names.size()) + c.perRow - 1) / c.perRow;
        ASSERT_EQ(rowCount(strip), colourRows + 1);
        // Runs on across the rows, so the names have to appear in reading order: left to right,
        // then down.
        int seen = 0;
        for (int r = 0; r < colourRows; ++r) {
            const int expected = qMin(c.perRow, int(names.size()) - r * c.perRow);
            ASSERT_EQ(rowAt(strip, r)->count(), expected) << "row " << r;
            for (int i = 0; i < expected; ++i) {
                auto *button = qobject_cast<QToolButton *>(rowAt(strip, r)->itemAt(i)->widget());
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), names[seen]);
                EXPECT_EQ(button->toolTip(), names[seen]);
                EXPECT_TRUE(button->autoRaise());
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                ++seen;
            }
        }
        QBoxLayout *last = rowAt(strip, colourRows);
        ASSERT_EQ(last->count(), 1);
        auto *clear = qobject_cast<QToolButton *>(last->itemAt(0)->widget());
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->text(), QStringLiteral("Clear"));
        EXPECT_EQ(last->stretch(0), 100);
    }
    PaletteStrip without(nullptr, "palette", PaletteStrip::UserColors, false);
    EXPECT_EQ(rowCount(without), (int(PaletteStrip::gradientNames(PaletteStrip::UserColors).size()) + 4) / 5);
    // Any other value is the user set.
    PaletteStrip other(nullptr, "palette", PaletteStrip::Colors(7), false);
    EXPECT_EQ(rowCount(other), rowCount(without));
}

// Finds a button by its text, which is set even though the buttons show just their icons. Gives
// null when no button has that text.
QToolButton *button(const PaletteStrip &strip, const QString &text)
{
    for (QToolButton *b : strip.findChildren<QToolButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(PaletteStrip, ChoiceSignalsFillThenNameAndClosesOnlyAPopup)
{
    struct Case {
        const char *what;
        Qt::WindowType type;
        bool closes;
    };
    const QString name = PaletteStrip::gradientNames(PaletteStrip::UserColors).value(1);
    for (const Case &c : {Case{"main window", Qt::Window, false}, Case{"popup", Qt::Popup, true}}) {
        SCOPED_TRACE(c.what);
        // The offscreen platform cannot raise popups or grab the keyboard for them.
        WarningCapture platform;
        QWidget window(nullptr, c.type);
        auto *layout = new QVBoxLayout(&window);
        auto *strip = new PaletteStrip(&window, "palette", PaletteStrip::UserColors, true);
        layout->addWidget(strip);
        window.show();
        // Both overloads of the signal write into this one list, so the comparison checks their
        // order too: the fill's number comes first, then the name.
        QStringList order;
        QObject::connect(strip, qOverload<OmbrelLinearGradient::Fill>(&PaletteStrip::selected),
                         [&](OmbrelLinearGradient::Fill fill) { order << QString::number(int(fill)); });
        QObject::connect(strip, qOverload<const QString &>(&PaletteStrip::selected), [&](const QString &n) { order << n; });
        QToolButton *colour = button(*strip, name);
        ASSERT_NE(colour, nullptr);
        colour->click();
        EXPECT_EQ(order, QStringList({QString::number(G::decodeGradient(name)), name}));
        EXPECT_EQ(window.isVisible(), !c.closes);
        // The popup closed itself on the first choice. It has to be visible again, or the check
        // after Clear could not tell a second closing from the first.
        window.show();
        order.clear();
        button(*strip, QStringLiteral("Clear"))->click();
        EXPECT_EQ(order, QStringList({QStringLiteral("0"), QStringLiteral("Clear")}));
        EXPECT_EQ(window.isVisible(), !c.closes);
    }
}

TEST(OmbrelMacStyle, StripButtonGlass)
{
    OmbrelMacStyle mac;
    WidgetStrip strip;
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    strip.setPalette(pal);
    // Both buttons have the strip as parent, so the differing results come from the name of the
    // second one and from the states, not from where the buttons sit.
    QToolButton inStrip(&strip);
    inStrip.setGeometry(0, 0, 30, 20);
    QToolButton bare(&strip);
    bare.setObjectName(QStringLiteral("tool-no-background"));
    const G grey = OmbrelMacStyle::greyGlass();
    const G aqua(G::FillAquaGlass);
    struct Case {
        const char *what;
        QToolButton *button;
        QStyle::State state;
        bool sunkenSub;
        QColor top, bottom; // rows 0 and 19 at x 12
    };
    const QColor strip_(10, 200, 30);
    const Case cases[] = {
        {"checked under mouse", &inStrip, QStyle::State_On | QStyle::State_MouseOver | QStyle::State_Raised, false,
         grey.colorAtFraction(0.0f), strip_},
        {"checked", &inStrip, QStyle::State_On, false, grey.colorAtFraction(0.0f), strip_},
        {"hovered", &inStrip, QStyle::State_Raised | QStyle::State_MouseOver, false, strip_, strip_},
        {"pressed", &inStrip, QStyle::State_None, true, aqua.colorAtFraction(0.5f / 20), QColor()},
        {"no background pressed", &bare, QStyle::State_On, true, strip_, strip_},
    };
    for (const Case &c : cases) {
        QStyleOptionToolButton option;
        option.initFrom(c.button);
        option.rect = QRect(0, 0, 30, 20);
        option.state = c.state | QStyle::State_Enabled;
        option.subControls = QStyle::SC_ToolButton;
        option.activeSubControls = c.sunkenSub ? QStyle::SC_ToolButton : QStyle::SC_None;
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        mac.drawComplexControl(QStyle::CC_ToolButton, &option, &painter, c.button);
        painter.end();
        // The conversion to std::string compares the characters; two char pointers would be
        // compared by address. This case has its own probes at rows 2 and 19, then skips the
        // table's.
        if (c.what == std::string("pressed")) {
            // The blue glass over the whole button: compare with the gradient painted alone.
            QImage expected(30, 20, QImage::Format_ARGB32);
            QPainter p(&expected);
            aqua.drawGradientDown(&p, QRect(0, 0, 30, 20));
            p.end();
            EXPECT_EQ(QColor(image.pixel(12, 2)), QColor(expected.pixel(12, 2))) << c.what;
            EXPECT_EQ(QColor(image.pixel(12, 19)), QColor(expected.pixel(12, 19))) << c.what;
            continue;
        }
        EXPECT_EQ(QColor(image.pixel(12, 0)), c.top) << c.what;
        EXPECT_EQ(QColor(image.pixel(12, 19)), c.bottom) << c.what;
    }
}

} // namespace
