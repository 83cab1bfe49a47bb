// The line edit and search box: description and status painting, the fit rule, the badge and
// its clicks, status updates, the flat frame, and the search box's button.
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// Three slightly different values, so that no true grey of the palette or of blended text can
// match by chance.
const QColor grey(123, 124, 125);

// A mouse move without buttons, delivered directly (no display needed).
void moveTo(QWidget *w, QPoint p)
{
    // Sent straight to the widget, the event does not depend on where the real pointer is, so both
    // positions have to be given here.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The description is painted in the disabled text colour and the flat frame in the mid colour.
// Giving both unusual values lets the tests find them by counting pixels.
void greyDisabledText(QWidget &w)
{
    QPalette pal = w.palette();
    pal.setColor(QPalette::Disabled, QPalette::Text, grey);
    pal.setColor(QPalette::Mid, QColor(11, 12, 13));
    w.setPalette(pal);
}

TEST(LineEdit, DescriptionWhileEmpty)
{
    OmbrelLineEdit edit;
    greyDisabledText(edit);
    edit.resize(200, 24);
    edit.setDescription(QStringLiteral("Filter"));
    EXPECT_GT(countColour(paintWidget(&edit), grey), 0);
    edit.setText(QStringLiteral("x"));
    // With any text in the field the description has to vanish altogether, so not one pixel of its
    // colour may remain.
    EXPECT_EQ(countColour(paintWidget(&edit), grey), 0);
}

TEST(LineEdit, StatusFitRuleAndBadgeRect)
{
    const QFont font;
    const QFontMetrics m(font);
    struct Case {
        const char *text;
        const char *status;
        int width;
    };
    // The cases cover an empty and a filled field, narrow and wide ones, and an empty status,
    // which has no badge at any width.
    const Case cases[] = {
        {"", "3 found", 200}, {"abc", "3 found", 60}, {"abcdefghij", "Browse", 120},
        {"", "a long status text", 90}, {"x", "", 200},
    };
    const G badge(int(G::FillBadge) | int(G::BorderAll));
    const G hover(int(G::FillOrange) | int(G::BorderAll));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.status << " / " << c.width);
        OmbrelLineEdit edit;
        edit.setFont(font);
        edit.resize(c.width, 24);
        edit.setText(QString::fromLatin1(c.text));
        edit.setStatus(QString::fromLatin1(c.status), badge, hover);
        const QString status = QString::fromLatin1(c.status);
        // The badge shows only if the text, the status with one space and 20 pixels together stay
        // below the width. In the field of 60 pixels, text and status have to take less than 40;
        // exactly 40 is already too much.
        const bool fits = !status.isEmpty()
                          && m.horizontalAdvance(QString::fromLatin1(c.text)) + m.horizontalAdvance(status + QLatin1Char(' ')) + 20 < c.width;
        const QRect r = edit.badgeRect();
        // A null rectangle is how the field says that it shows no badge.
        EXPECT_EQ(!r.isNull(), fits);
        if (!fits)
            continue;
        // The badge is as large as the pixmap the gradient makes for the status. It sits near the
        // right end of the contents and is centred in height: with contents from 0 to 199 and a
        // pixmap 50 wide, it starts at 199 - 0 - 50 - 3 = 146.
        const QPixmap pm = hover.statusPixmap(status, font, 5, 0);
        const QRect cr = edit.contentsRect();
        EXPECT_EQ(r, QRect(cr.right() - cr.left() - pm.width() - 3, cr.top() + (cr.height() - pm.height()) / 2,
                           pm.width(), pm.height()));
        // Painted: the badge's corner inner pixel carries the edge colour.
        const QImage image = paintWidget(&edit);
        EXPECT_EQ(QColor(image.pixel(r.left() + 1, (24 - pm.height()) / 2 + 1)), QColor(224, 224, 224));
    }
}

TEST(LineEdit, BadgeClicksOnlyWithAHoverGradient)
{
    for (bool clickable : {true, false}) {
        SCOPED_TRACE(clickable);
        OmbrelLineEdit edit;
        edit.resize(200, 24);
        if (clickable)
            edit.setStatus(QStringLiteral("Browse"), G(int(G::FillBadge) | int(G::BorderAll)), G(int(G::FillOrange) | int(G::BorderAll)));
        else
            edit.setStatus(QStringLiteral("Browse"), G(int(G::FillBadge) | int(G::BorderAll)));
        QSignalSpy clicks(&edit, &OmbrelLineEdit::badgeClicked);
        const QRect r = edit.badgeRect();
        ASSERT_FALSE(r.isNull());
        moveTo(&edit, r.center());
        // Without a hover gradient the badge is mere decoration: the pointer is not counted as
        // being over it and the text cursor stays.
        EXPECT_EQ(edit.overBadge(), clickable);
        EXPECT_EQ(edit.cursor().shape(), clickable ? Qt::ArrowCursor : Qt::IBeamCursor);
        QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, r.center());
        // Counted before the release, because the signal already comes with the press.
        EXPECT_EQ(clicks.count(), clickable ? 1 : 0);
        QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, r.center());
        // Leaving the widget sends no further mouse move, so the hover state has to be cleared by
        // this event itself.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&edit, &leave);
        EXPECT_FALSE(edit.overBadge());
    }
}

TEST(LineEdit, SetStatusForms)
{
    OmbrelLineEdit edit;
    edit.resize(200, 24);
    const G badge(int(G::FillBadge) | int(G::BorderAll));
    const G hover(int(G::FillOrange) | int(G::BorderAll));
    edit.setStatus(QStringLiteral("2"), badge, hover);
    EXPECT_FALSE(edit.badgeRect().isNull());
    // The one-text form with the same text clears the gradients (the badge becomes text).
    edit.setStatus(QStringLiteral("2"));
    // The spy starts here, and the press on the former badge must stay silent now that its hover
    // gradient is gone.
    QSignalSpy clicks(&edit, &OmbrelLineEdit::badgeClicked);
    QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, edit.badgeRect().center());
    EXPECT_EQ(clicks.count(), 0);
    // The two-gradient form with the same text and gradient changes nothing; with a new text
    // it clears the hover gradient.
    edit.setStatus(QStringLiteral("2"), badge, hover);
    edit.setStatus(QStringLiteral("2"), badge);
    moveTo(&edit, edit.badgeRect().center());
    // The hover gradient of the earlier call is still in force, as neither the text nor the first
    // gradient changed.
    EXPECT_TRUE(edit.overBadge());
    edit.setStatus(QStringLiteral("3"), badge);
    moveTo(&edit, edit.badgeRect().center());
    EXPECT_FALSE(edit.overBadge());
}

TEST(LineEdit, FlatNamesDrawAOnePixelBox)
{
    // The ending ":flat" of the object name turns the flat frame on; the same name without it
    // gives an ordinary field.
    OmbrelLineEdit flat(nullptr, "symbol-filter:flat");
    greyDisabledText(flat);
    flat.resize(100, 22);
    EXPECT_TRUE(flat.isFlat());
    const QImage image = paintWidget(&flat);
    // A frame one pixel wide around 100 x 22, with the corners counted once: 200 + 44 - 4 = 240.
    EXPECT_EQ(countColour(image, QColor(11, 12, 13)), 2 * 100 + 2 * 22 - 4);
    OmbrelLineEdit plain(nullptr, "symbol-filter");
    EXPECT_FALSE(plain.isFlat());
    EXPECT_FALSE(plain.dragEnabled());
}

TEST(SearchBox, ButtonByActionAndText)
{
    struct Case {
        SearchBox::ButtonAction action;
        bool emptyShown;
        bool typedShown;
    };
    // The two flags say whether the button shows with an empty field and with a typed letter. Only
    // ClearButton depends on the text.
    const Case cases[] = {
        {SearchBox::NoButton, false, false},
        {SearchBox::CloseButton, true, true},
        {SearchBox::ClearButton, false, true},
        {SearchBox::AlwaysClearButton, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.action));
        SearchBox box(nullptr, nullptr, c.action);
        box.resize(200, 24);
        // A child of a hidden window is never visible, so the box has to be shown before the
        // button can be checked.
        box.show();
        EXPECT_EQ(box.button()->isVisible(), c.emptyShown);
        QTest::keyClick(box.lineEdit(), Qt::Key_A);
        EXPECT_EQ(box.button()->isVisible(), c.typedShown);
        box.lineEdit()->clear();
        // Emptying the field brings the first state back, so the button follows each change of the
        // text and not only the first.
        EXPECT_EQ(box.button()->isVisible(), c.emptyShown);
        EXPECT_EQ(box.button()->objectName(), QStringLiteral("clear-toolbutton-no-background"));
        EXPECT_EQ(box.button()->size(), QSize(16, 16));
        // Focus given to the box goes to its field, so typing works without a click.
        EXPECT_EQ(box.focusProxy(), box.lineEdit());
    }
    // Clear empties the field; close only asks.
    SearchBox clear(nullptr, nullptr, SearchBox::ClearButton);
    clear.lineEdit()->setText(QStringLiteral("abc"));
    clear.show();
    QTest::mouseClick(clear.button(), Qt::LeftButton);
    EXPECT_TRUE(clear.lineEdit()->text().isEmpty());
    SearchBox close(nullptr, nullptr, SearchBox::CloseButton);
    QSignalSpy closes(&close, &SearchBox::closeClicked);
    close.lineEdit()->setText(QStringLiteral("abc"));
    close.show();
    QTest::mouseClick(close.button(), Qt::LeftButton);
    EXPECT_EQ(closes.count(), 1);
    // The text is still there after the click: the box only emits its signal and leaves the rest
    // to the receiver.
    EXPECT_EQ(close.lineEdit()->text(), QStringLiteral("abc"));
}

TEST(SearchBox, DescriptionFromTheCatalogue)
{
    // The catalogue entry carries the plain name, while the box is made with ":flat" added, so the
    // ending has to be cut off before the lookup. A name without an entry gives an empty
    // description.
    CatalogueScope catalogue(R"(<ombrel><messagescheme>
      <item name="help-search-line-edit"><description>Search help</description></item>
    </messagescheme></ombrel>)");
    SearchBox named(nullptr, "help-search-line-edit:flat");
    EXPECT_EQ(named.lineEdit()->description(), QStringLiteral("Search help"));
    SearchBox unknown(nullptr, "other:flat");
    EXPECT_TRUE(unknown.lineEdit()->description().isEmpty());
    // The box's own frame: one pixel in the mid colour.
    greyDisabledText(named);
    // The two pixels read below are the opposite corners of the 150 x 24 box, (0,0) and (149,23),
    // so the frame must reach its outermost rows and columns.
    named.resize(150, 24);
    const QImage image = paintWidget(&named);
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(11, 12, 13));
    EXPECT_EQ(QColor(image.pixel(149, 23)), QColor(11, 12, 13));
}

} // namespace
