// The font chooser offscreen: its fixed-pitch family list against fontconfig's fc-list, the
// selection cascade, typed sizes, the keys passed from the edits to the lists, and getFont.
#include "ide/dialogs/FontDialog.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Environment = DialogEnvironment;

// Drives the font chooser mostly without showing it, and compares what it offers with Qt's font
// database and with the output of fc-list. Edits and buttons are reached by object name, so a
// renamed widget breaks the tests at run time and not when compiling. A change made in a list or
// an edit is followed through to the other widgets, the selected font and the signal. The modal
// call is answered by a timer queued before it starts. The tests need the DejaVu and Liberation
// fonts installed.
QStringList listed(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

QLineEdit *edit(FontDialog &d, const char *name)
{
    // Gives null when no line edit has that name; the callers use the result at once.
    return d.findChild<QLineEdit *>(QString::fromLatin1(name));
}

TEST(FontDialog, FixedPitchFamiliesAreFontconfigsMonospacedOnes)
{
    // Declared first in each test, so it is in place before a dialog is built and goes away after
    // the dialogs are gone.
    Environment env;
    const QString fcList = dravo::test::findTool(QStringLiteral("fc-list"));
    ASSERT_FALSE(fcList.isEmpty()) << "fc-list (fontconfig) is missing";
    const auto r = dravo::test::runTool(fcList, {QStringLiteral(":spacing=mono"), QStringLiteral("family")});
    ASSERT_EQ(r.exitCode, 0);
    QStringList mono;
    // The output ends with a line break, so the split leaves an empty last piece, which the test
    // for empty lines drops.
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.trimmed().isEmpty())
            mono.append(QString::fromUtf8(line.trimmed()));
    // fc-list prints a line per font face, so a family with regular and bold faces comes more than
    // once.
    mono.removeDuplicates();
    mono.sort();
    // With an empty list the comparison below could pass without having compared anything.
    ASSERT_GE(mono.size(), 2) << "install fonts-dejavu, fonts-liberation and fonts-freefont-ttf";

    FontDialog fixed(true);
    EXPECT_EQ(listed(fixed.familyListBox()), fixed.familyNames());
    // The dialog names a family once per foundry ("Nimbus Mono PS [urw]"), fc-list once; and the
    // toolkit adds fontconfig's generic alias, which no font file carries.
    QStringList families;
    // Brings the dialog's names to the form of fc-list: "Nimbus Mono PS [urw]" is reduced to
    // "Nimbus Mono PS".
    for (const QString &name : fixed.familyNames()) {
        QString foundry, family;
        FontDialog::parseFontName(name, foundry, family);
        if (family != QLatin1String("Monospace"))
            families.append(family);
    }
    // Without the foundry, two entries of the dialog can become the same name. Sorting both sides
    // leaves only the contents to be compared.
    families.removeDuplicates();
    families.sort();
    // Joined to one string each, so that a failure prints both lists in full.
    EXPECT_EQ(families.join(QStringLiteral(", ")).toStdString(), mono.join(QStringLiteral(", ")).toStdString());

    // A proportional family is offered only in the normal mode.
    FontDialog normal(false);
    const QString proportional = QStringLiteral("DejaVu Sans");
    // Makes sure the font is there; otherwise its absence from the fixed-pitch list would prove
    // nothing.
    ASSERT_TRUE(QFontDatabase::families().contains(proportional));
    EXPECT_FALSE(FontDialog::isFixedPitchFamily(proportional));
    EXPECT_TRUE(normal.familyNames().contains(proportional));
    EXPECT_FALSE(fixed.familyNames().contains(proportional));
    EXPECT_EQ(normal.familyNames(), QFontDatabase::families());
}

TEST(FontDialog, SelectionCascadeAndTypedSizes)
{
    Environment env;
    // The last argument makes the dialog modal, which names the accept button "OK"; with false it
    // is "Apply".
    FontDialog dialog(false, nullptr, nullptr, true);
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("accept font selection"))->text(), QStringLiteral("OK"));
    EXPECT_EQ(edit(dialog, "r/w sample text")->text().isEmpty(), false);
    QFont wanted(QStringLiteral("Liberation Serif"), 14);
    wanted.setUnderline(true);
    // One call has to carry through family, style and size, both into the lists and into the edits
    // above them.
    dialog.setSelectedFont(wanted);
    EXPECT_EQ(dialog.familyListBox()->currentItem()->text(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(edit(dialog, "font-dialog-family-line-edit:flat")->text(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(edit(dialog, "font-dialog-size-line-edit:flat")->text(), QStringLiteral("14"));
    QFont chosen = dialog.selectedFont();
    EXPECT_EQ(chosen.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(chosen.pointSize(), 14);
    EXPECT_TRUE(chosen.underline());
    EXPECT_FALSE(chosen.strikeOut());
    // QFontInfo tells the style of the face actually matched, as the wanted font names none
    // itself.
    EXPECT_EQ(dialog.styleListBox()->currentItem()->text(), QFontInfo(wanted).styleName());
    EXPECT_EQ(listed(dialog.styleListBox()), QFontDatabase::styles(QStringLiteral("Liberation Serif")));

    // A style highlighted: the style edit and the font follow.
    QSignalSpy highlighted(&dialog, &FontDialog::fontHighlighted);
    const QStringList styles = listed(dialog.styleListBox());
    ASSERT_TRUE(styles.contains(QStringLiteral("Bold")));
    // Setting the row in code sends the same change signals as a choice by the user, so the whole
    // cascade runs.
    dialog.styleListBox()->setCurrentRow(int(styles.indexOf(QStringLiteral("Bold"))));
    EXPECT_EQ(edit(dialog, "font-dialog-style-line-edit:flat")->text(), QStringLiteral("Bold"));
    EXPECT_TRUE(dialog.selectedFont().bold());
    // At least one and not exactly one, as a single choice may be signalled more than once on its
    // way through the cascade.
    EXPECT_GE(highlighted.count(), 1);

    // Typed sizes: a decimal integer is taken, anything else changes nothing.
    const struct {
        const char *typed;
        int size;
        bool signalled;
    } sizes[] = {{"20", 20, true}, {"20x", 20, false}, {"abc", 20, false}, {"0x10", 20, false}, {"9", 9, true}};
    for (const auto &s : sizes) {
        // Cleared for each row, so the count belongs to this text alone. The rows build on each
        // other: "20x" is typed while the size is 20 and must leave it without a signal, and
        // "0x10" shows that only base 10 is read.
        highlighted.clear();
        // setText() emits textChanged() only for a text that differs from the present one; "20"
        // does, since the edit still holds "14".
        edit(dialog, "font-dialog-size-line-edit:flat")->setText(QString::fromLatin1(s.typed));
        EXPECT_EQ(highlighted.count() > 0, s.signalled) << s.typed;
        if (s.signalled)
            EXPECT_EQ(highlighted.last().at(0).value<QFont>().pointSize(), s.size) << s.typed;
    }

    // Down in the family edit moves the list and the edit follows.
    const int row = dialog.familyListBox()->currentRow();
    // Down needs a following row to move to.
    ASSERT_LT(row + 1, dialog.familyListBox()->count());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Delivered directly and at once, so neither focus nor a visible window is needed.
    QApplication::sendEvent(edit(dialog, "font-dialog-family-line-edit:flat"), &down);
    EXPECT_EQ(dialog.familyListBox()->currentRow(), row + 1);
    EXPECT_EQ(edit(dialog, "font-dialog-family-line-edit:flat")->text(),
              dialog.familyListBox()->item(row + 1)->text());

    // The writing systems the database names fill the script box.
    EXPECT_GT(dialog.scriptCombo()->count(), 10);
    EXPECT_EQ(dialog.scriptCombo()->itemText(0), QFontDatabase::writingSystemName(QFontDatabase::Any));
}

TEST(FontDialog, GetFontReturnsTheInitialFontWhenCancelled)
{
    Environment env;
    const QFont initial(QStringLiteral("DejaVu Sans Mono"), 11);
    // Has to be called before getFont(), which returns only once its dialog is closed.
    const auto answer = [](bool accept) {
        // The zero timer fires when an event loop next runs, and that is the loop of the modal
        // dialog. The flag is captured by value because answer() has returned by then.
        QTimer::singleShot(0, [accept] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Font"));
            if (accept) {
                auto *size = dialog->findChild<QLineEdit *>(QStringLiteral("font-dialog-size-line-edit:flat"));
                // Differs from the initial 11 points, so a result of 16 can only come from the
                // typed text.
                size->setText(QStringLiteral("16"));
                dialog->findChild<QPushButton *>(QStringLiteral("accept font selection"))->click();
            } else {
                dialog->findChild<QPushButton *>(QStringLiteral("cancel/close"))->click();
            }
        });
    };
    // Starts as true, so the false expected below must have been written by getFont(); the
    // accepted call then has to turn it back to true.
    bool ok = true;
    answer(false);
    QFont f = FontDialog::getFont(&ok, initial, true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f, initial);

    answer(true);
    f = FontDialog::getFont(&ok, initial, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(f.pointSize(), 16);

    // Not modal: Apply and Close.
    FontDialog modeless(false, nullptr, nullptr, false);
    EXPECT_EQ(modeless.findChild<QPushButton *>(QStringLiteral("accept font selection"))->text(), QStringLiteral("Apply"));
    EXPECT_EQ(modeless.findChild<QPushButton *>(QStringLiteral("cancel/close"))->text(), QStringLiteral("Close"));

    // Foundry forms of family names.
    const struct {
        // Three forms are told apart: a foundry before a hyphen, a foundry in brackets after the
        // family, and a bare family, which gives an empty foundry.
        const char *name, *foundry, *family;
    } names[] = {{"Adobe-Courier", "Adobe", "Courier"},
                 {"Courier [Adobe]", "Adobe", "Courier"},
                 {"DejaVu Sans", "", "DejaVu Sans"}};
    for (const auto &n : names) {
        QString foundry, family;
        FontDialog::parseFontName(QString::fromLatin1(n.name), foundry, family);
        EXPECT_EQ(foundry, QString::fromLatin1(n.foundry)) << n.name;
        EXPECT_EQ(family, QString::fromLatin1(n.family)) << n.name;
    }
}

} // namespace
