// Message boxes offscreen: auto-answers that return without showing, the check box and the
// setting it writes, the title strip's painting, and the check message box's buttons.
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include "foundation/images/ImageGetters.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/DockingTestValues.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using B = OmbrelMessageBox;

using Flag = dravo::test::MemoryFlag;

// Runs popup and, when a box shows, calls `act` with it inside its modal run; `shown` tells
// whether a box appeared.
int popupWith(int b0, int b1, int b2, PropertyValue *setting, const std::function<void(OmbrelMessageBox *)> &act,
              bool *shown)
{
    *shown = false;
    // popup blocks in the box's own event loop, so the test has to act from within that loop. A
    // timer with interval 0 fires on each pass and looks for a visible box. When popup answers by
    // itself no loop runs, the timer never fires and `shown` stays false.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<OmbrelMessageBox *>(w); box && box->isVisible()) {
                // Stopped before `act`, so that events processed during the click cannot call it a
                // second time. From here on nobody else ends the modal run: `act` has to close the
                // box, or popup does not return.
                timer.stop();
                *shown = true;
                act(box);
                // Leaves the loop at once, since `act` has normally closed the box and the
                // remaining widgets are of no interest.
                return;
            }
        }
    });
    timer.start();
    return B::popup(B::Question, nullptr, "Caption", "Heading", "Text", b0, b1, b2, setting);
}

// `code` is the bare button code, without the Default, Escape or auto-answer flags it was combined
// with.
void click(OmbrelMessageBox *box, int code)
{
    box->pushButton(code)->click();
}

// Answers are button codes with the flags stripped: Ok is 1, Cancel 2, Yes 3 and No 4. The
// auto-answer flag sits on the button whose code is returned when the setting has the named value.
TEST(MessageBox, SuppressibleQuestionsAnswerWithoutShowing)
{
    const int okIfFalse[3] = {B::Ok | B::AutoAnswerIfFalse, B::Cancel | B::Default | B::Escape, 0};
    bool shown = false;
    {
        // The setting is false and Ok carries AutoAnswerIfFalse, so popup returns 1 without a box.
        Flag ask(false);
        EXPECT_EQ(popupWith(okIfFalse[0], okIfFalse[1], okIfFalse[2], &ask, [](auto *) {}, &shown), 1);
        EXPECT_FALSE(shown);
    }
    {
        Flag ask(true);
        bool checked = false;
        const int answer = popupWith(okIfFalse[0], okIfFalse[1], okIfFalse[2], &ask,
                                     [&](OmbrelMessageBox *box) {
                                         // Read before the next line changes it, as this is the
                                         // state the box opened with.
                                         checked = box->checkBox()->isChecked();
                                         box->checkBox()->setChecked(false);
                                         click(box, B::Cancel);
                                     },
                                     &shown);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(checked) << "the check box starts on";
        EXPECT_EQ(answer, 2);
        EXPECT_FALSE(ask.toBool()) << "the box is not to be shown again";
        // The skipped question gives the flagged button's answer, Ok (1), and not the Cancel (2)
        // the user last chose.
        EXPECT_EQ(popupWith(okIfFalse[0], okIfFalse[1], okIfFalse[2], &ask, [](auto *) {}, &shown), 1);
        EXPECT_FALSE(shown);
    }
    {
        // AutoAnswerIfTrue: the setting says "skip"; any button with the box off stores true.
        Flag skip(false);
        const int answer = popupWith(B::Yes | B::Default | B::AutoAnswerIfTrue, B::No, B::Cancel | B::Escape, &skip,
                                     [&](OmbrelMessageBox *box) {
                                         box->checkBox()->setChecked(false);
                                         click(box, B::No);
                                     },
                                     &shown);
        EXPECT_EQ(answer, 4);
        EXPECT_TRUE(skip.toBool());
        // Here too the flagged button counts: the user clicked No (4), but the stored true now
        // answers Yes (3).
        EXPECT_EQ(popupWith(B::Yes | B::Default | B::AutoAnswerIfTrue, B::No, B::Cancel | B::Escape, &skip,
                            [](auto *) {}, &shown),
                  3);
        EXPECT_FALSE(shown);
    }
    {
        // A setting without an auto-answer: always shown, with the check box.
        Flag ask(false);
        // The second round shows that the answer given in the first has not turned the question
        // off.
        for (int i = 0; i < 2; ++i) {
            bool box = false;
            EXPECT_EQ(popupWith(B::Yes | B::Default, B::No | B::Escape, 0, &ask,
                                [&](OmbrelMessageBox *b) {
                                    box = b->checkBox() != nullptr;
                                    click(b, B::Yes);
                                },
                                &shown),
                      3);
            EXPECT_TRUE(shown && box);
        }
    }
    {
        // No setting: no check box and no skipping, whatever the flags.
        bool box = true;
        EXPECT_EQ(popupWith(B::Ok | B::AutoAnswerIfFalse, B::Cancel | B::AutoAnswerIfTrue, 0, nullptr,
                            [&](OmbrelMessageBox *b) {
                                box = b->checkBox() != nullptr;
                                click(b, B::Cancel);
                            },
                            &shown),
                  2);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(box);
    }
}

TEST(MessageBox, ClosingAnswersWithTheEscapeButton)
{
    bool shown = false;
    EXPECT_EQ(popupWith(B::Yes | B::Default, B::No | B::Escape, 0, nullptr, [](auto *b) { b->close(); }, &shown), 4);
    // Without a button flagged Escape, closing gives 0, which is no button's code.
    EXPECT_EQ(popupWith(B::Ok, 0, 0, nullptr, [](auto *b) { b->close(); }, &shown), 0);
    // Closing from the frame writes no setting.
    Flag ask(true);
    // The answer is Cancel's 2, the same as for a click on Cancel, but the cleared check box is
    // not stored. Only the returned number looks alike; a click would have set the flag to false.
    EXPECT_EQ(popupWith(B::Ok | B::AutoAnswerIfFalse, B::Cancel | B::Escape, 0, &ask,
                        [](auto *b) {
                            b->checkBox()->setChecked(false);
                            b->close();
                        },
                        &shown),
              2);
    EXPECT_TRUE(ask.toBool());
}

// The last argument is a mask, and a button matches when it carries any of its bits. With No and
// Cancel both flagged Default, No comes first and gives 4; no match gives 0. The result is the
// code without flags, so Yes with AutoAnswerIfTrue gives 3.
TEST(MessageBox, DefaultOfFindsTheFirstFlaggedButton)
{
    EXPECT_EQ(B::defaultOf(B::Yes, B::No | B::Default, B::Cancel | B::Default, B::Default), 4);
    EXPECT_EQ(B::defaultOf(B::Yes, B::No, 0, B::Escape), 0);
    EXPECT_EQ(B::defaultOf(B::Yes | B::AutoAnswerIfTrue, 0, 0, B::AutoAnswerIfTrue | B::AutoAnswerIfFalse), 3);
}

// The order matters: popup first tries the auto-answer and calls the handler only if a box would
// have to be shown.
TEST(MessageBox, HandlerStandsInForTheBoxAfterTheAutoAnswers)
{
    int asked = 0;
    B::setHandler([&](const B::Request &r) {
        ++asked;
        EXPECT_EQ(r.caption, "Caption");
        // The heading arrives as the request's `text`, and the body text as `informativeText`.
        EXPECT_EQ(r.text, "Heading");
        EXPECT_EQ(r.informativeText, "Text");
        return 7;
    });
    Flag ask(false);
    // The false setting answers with Ok, so the handler is not reached and `asked` stays 0.
    EXPECT_EQ(B::popup(B::Warning, nullptr, "Caption", "Heading", "Text", B::Ok | B::AutoAnswerIfFalse, 0, 0, &ask), 1);
    EXPECT_EQ(asked, 0);
    // 7 is passed through as it is, although neither offered button was chosen by a click.
    EXPECT_EQ(B::popup(B::Warning, nullptr, "Caption", "Heading", "Text", B::Ok, B::Ignore), 7);
    EXPECT_EQ(asked, 1);
    // The handler is shared by all boxes and holds a reference to the local `asked`, so it must be
    // removed before this test returns. The checks above are EXPECTs, which let a failing test
    // still get here.
    B::setHandler(nullptr);
}

// The strip: the level's gradient painted across, the picture at x 10 centred vertically; an
// empty heading hides it all.
TEST(MessageBox, TitleStripPaintsTheLevel)
{
    // What a level should paint: the number given to OmbrelLinearGradient and the getter of its
    // picture. Information and Question share gradient 40, so only the picture's pixels tell them
    // apart.
    struct Case
    {
        B::Icon level;
        int gradient;
        QPixmap *(*picture)();
    };
    const Case cases[] = {
        {B::Information, 40, getshield_i_blue_32Pixmap}, {B::Warning, 41, getshield_1_yellow_32Pixmap},
        {B::Critical, 42, getshield_x_red_32Pixmap},     {B::Question, 40, getshield_7_blue_32Pixmap},
        {B::Success, 36, getshield_tick_green_32Pixmap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.level));
        OmbrelMessageBox box("Caption", "Heading", "Text", c.level, B::Ok, 0, 0, nullptr, 0);
        MessageBoxTitleLabel *strip = box.titleLabel();
        EXPECT_FALSE(strip->isHidden());
        // The text starts after the picture's 32 pixels plus 20 of spacing.
        EXPECT_EQ(strip->indent(), 32 + 20);
        // Laid out as shown, then measured.
        box.resize(400, box.sizeHint().height());
        box.show();
        const QSize size = strip->size();
        // The probe points below rely on this size: with a height of 50 the picture ends at y 40,
        // leaving rows 45 and 47 to the gradient. ASSERT stops the test before pixels are read at
        // wrong places.
        ASSERT_EQ(size.height(), 50);
        ASSERT_GE(size.width(), 390);
        QImage painted(strip->size(), QImage::Format_ARGB32_Premultiplied);
        // Both images start from the same colour, so a pixel the strip fails to paint stays
        // magenta and differs from the expected gradient.
        painted.fill(Qt::magenta);
        strip->render(&painted);

        QImage expected(strip->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::magenta);
        {
            QPainter p(&expected);
            OmbrelLinearGradient(c.gradient).drawGradientAcross(&p, strip->contentsRect());
            // (50 - 32) / 2 is 9, so the picture covers x 10 to 41 and y 9 to 40. The painter's
            // block ends before the pixels are read.
            p.drawPixmap(10, (50 - 32) / 2, *c.picture());
        }
        // Left of the picture, right of the text and below the picture: the gradient alone.
        for (const QPoint at : {QPoint(3, 25), QPoint(size.width() - 3, 3), QPoint(size.width() / 2, 47), QPoint(20, 45)})
            EXPECT_EQ(painted.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();
        // The picture's own pixels.
        for (const QPoint at : {QPoint(16, 16), QPoint(10, 20)})
            EXPECT_EQ(painted.pixel(at + QPoint(10, 9)), expected.pixel(at + QPoint(10, 9)));
        // Guards the comparison itself: (26, 25) is the picture's middle, 10 + 16 and 9 + 16, and
        // must have been painted over in the reference.
        EXPECT_NE(expected.pixel(26, 25), QColor(Qt::magenta).rgb());
    }
    OmbrelMessageBox plain("Caption", "", "Text", B::Critical, B::Ok, 0, 0, nullptr, 0);
    EXPECT_TRUE(plain.titleLabel()->isHidden());
    // A level outside the table has no picture, so the indent drops from 52 to the bare 20.
    OmbrelMessageBox none("Caption", "Heading", "Text", B::Icon(9), B::Ok, 0, 0, nullptr, 0);
    EXPECT_TRUE(none.titleLabel()->titlePixmap().isNull());
    EXPECT_EQ(none.titleLabel()->indent(), 20);
}

TEST(MessageBox, BoxPartsAndTheOneButtonBox)
{
    Flag ask(true);
    OmbrelMessageBox box("Caption", "Heading", "The text", B::Warning, B::Yes | B::Default, B::No | B::Escape, 0,
                         &ask, 0);
    EXPECT_EQ(box.windowTitle(), "Caption");
    EXPECT_EQ(box.text(), "The text");
    EXPECT_EQ(box.textLabel()->minimumWidth(), 350);
    EXPECT_EQ(box.titleLabel()->maximumHeight(), 50);
    EXPECT_EQ(box.titleLabel()->minimumHeight(), 50);
    EXPECT_EQ(box.checkBox()->text(), "&Show this dialog next time");
    // The check box row lies below the buttons.
    QVBoxLayout *layout = box.dialogLayout();
    // ASSERT, because itemAt gives null past the end and the next two lines dereference its
    // result.
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(2)->widget(), static_cast<QWidget *>(box.buttonPart()));
    EXPECT_EQ(layout->itemAt(3)->widget(), static_cast<QWidget *>(box.optionPart()));
    EXPECT_TRUE(box.isModal());

    // The short constructor takes only a parent and a text: it brings a single Ok, no heading and
    // no setting, hence a hidden strip and no check box.
    OmbrelMessageBox single(nullptr, "one");
    EXPECT_EQ(single.buttonCount(), 1);
    EXPECT_EQ(single.buttonType(0), B::Ok);
    EXPECT_EQ(single.checkBox(), nullptr);
    EXPECT_TRUE(single.titleLabel()->isHidden());
}

TEST(CheckMessageBox, ShowsItsBitsInTableOrder)
{
    // 0x133 has five bits set, one for each button shown. 0x10 names the default button, which is
    // No.
    OmbrelCheckMessageBox box(nullptr, "Replace", "Replace the files?", QPixmap(), 0x133, 0x10);
    QStringList texts;
    // findChildren lists the buttons in the order they were added to their parent, which both this
    // list and the at(3) below rely on.
    for (QPushButton *b : box.findChildren<QPushButton *>())
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"&Yes", "Yes to &All", "&No", "No to A&ll", "&Cancel"}));
    EXPECT_EQ(box.objectName(), "ombrel-check-message-box");
    EXPECT_GE(box.width(), 600);
    for (QPushButton *b : box.findChildren<QPushButton *>())
        EXPECT_EQ(b->isDefault(), b->text() == u"&No");

    QPushButton *noToAll = box.findChildren<QPushButton *>().at(3);
    // Queued before exec, so the click is delivered once the modal loop runs. The result is the
    // clicked button's own bit, 0x20 for No to All.
    QTimer::singleShot(0, noToAll, &QPushButton::click);
    EXPECT_EQ(box.exec(), 0x20);
    // The same box is run again and closed from its frame: the result is 0, and the earlier 0x20
    // does not linger.
    QTimer::singleShot(0, &box, &QDialog::close);
    EXPECT_EQ(box.exec(), 0);
}

} // namespace
