// The installation chooser: preselection from the last choice, what OK and Cancel keep, and
// its picture.
#include "ide/startup/OmbrelChooserDialog.h"

#include "ide/startup/core/OmbrelInstallations.h"

#include "foundation/Release.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the dialog over made-up installations and reads back what it stores. The fixture fills one
// QSettings file with install directories, from which each test builds its OmbrelInstallations
// list, and gives the dialog a second one for the last choice. Buttons are clicked from code with
// no event loop, so results can be checked straight after a click. Both files live in a temporary
// directory made anew for each test, so no choice carries over.
class Chooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registry = std::make_unique<QSettings>(dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
        last = std::make_unique<QSettings>(dir.filePath(QStringLiteral("last.ini")), QSettings::IniFormat);
        for (const char *v : {"2.1", "2.3"})
            install(QStringLiteral("DravoWorks for ARM"), QString::fromLatin1(v), QByteArray());
        install(QStringLiteral("DravoWorks for ARM"), QStringLiteral("2.1.5"), "2.1.5");
        install(QStringLiteral("DravoWorks for RISC-V"), QStringLiteral("1.0"), QByteArray());
    }

    // Lays out one installation on disk and registers it. Product and key joined give the root, so
    // "DravoWorks for RISC-V" with "1.0" lands in "DravoWorks for RISC-V1.0"; an empty version
    // leaves out version.txt. A failed ASSERT returns from this helper alone and SetUp carries on,
    // but gtest then skips the test body.
    void install(const QString &product, const QString &key, const QByteArray &version)
    {
        const QString root = dir.filePath(product + key);
        QDir().mkpath(root + QStringLiteral("/bin"));
        QFile program(root + QStringLiteral("/bin/dravoombrel"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        if (!version.isEmpty()) {
            QFile v(root + QStringLiteral("/bin/version.txt"));
            ASSERT_TRUE(v.open(QIODevice::WriteOnly));
            v.write(version + "\n");
        }
        registry->setValue(OmbrelInstallations::installerKey(product) + QLatin1Char('/') + key + QStringLiteral("/DestDir"),
                           root);
    }

    // Marks the checked button with " *", so one list comparison covers text, order and
    // preselection.
    QStringList labels(const OmbrelChooserDialog &d) const
    {
        QStringList out;
        for (const OmbrelChooserRadioButton *b : d.buttons())
            out << b->text() + (b->isChecked() ? QStringLiteral(" *") : QString());
        return out;
    }

    // Declared before the settings so that it is destroyed after them: QSettings writes pending
    // changes to its file when it goes, and the directory must still be there.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> registry;
    std::unique_ptr<QSettings> last;
};

TEST_F(Chooser, PreselectsTheFirstThenTheLastChoiceOfThatProductCode)
{
    const OmbrelInstallations list(0, false, registry.get());
    {
        OmbrelChooserDialog d(list, 8, nullptr, last.get());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("DravoOmbrel Launcher"));
        EXPECT_EQ(labels(d), (QStringList{QStringLiteral("DravoWorks for ARM 2.3 *"), QStringLiteral("DravoWorks for ARM 2.2"),
                                          QStringLiteral("DravoWorks for ARM 2.1"), QStringLiteral("DravoWorks for ARM 2.1"),
                                          QStringLiteral("DravoWorks for RISC-V 1.0")}));
        const QString base = QStringLiteral(DRAVO_BINARY_DIR "/ide/startup/renders");
        QDir().mkpath(base);
        // The dialog is never shown, so it takes its size from the layout before grab() draws it.
        d.adjustSize();
        d.grab().save(base + QStringLiteral("/chooser.png"));
        // The user takes 2.1 (the second 2.1 row is 2.1.0, older than 2.1.5) and presses OK.
        d.buttons().at(3)->click();
        EXPECT_EQ(d.selection()->version.revisionNumber(), -1);
        // Found by its label, ampersand included. Without a match nothing is clicked and the check
        // for result 1 fails.
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("&OK"))
                b->click();
        EXPECT_EQ(d.result(), 1);
    }
    EXPECT_EQ(last->value(OmbrelChooserDialog::entryString(8, QStringLiteral("Product"))).toString(),
              QStringLiteral("DravoWorks for ARM"));
    EXPECT_EQ(last->value(OmbrelChooserDialog::entryString(8, QStringLiteral("Version"))).toString(), QStringLiteral("2.1"));
    // The product code is part of the key, which keeps the choices for 8 and 0 apart.
    EXPECT_EQ(OmbrelChooserDialog::entryString(8, QStringLiteral("Version")),
              QString::fromLatin1(Get_OWNER()) + QStringLiteral("/DravoOmbrel Launcher/Last Selected/8/Version"));

    // Both 2.1 rows print as the remembered "2.1": the later one in list order is preselected.
    OmbrelChooserDialog again(list, 8, nullptr, last.get());
    EXPECT_TRUE(again.buttons().at(3)->isChecked());
    EXPECT_EQ(again.selection(), again.buttons().at(3)->installation());
    // Product code 0 has a last selection of its own.
    OmbrelChooserDialog other(list, 0, nullptr, last.get());
    EXPECT_TRUE(other.buttons().at(0)->isChecked());
}

TEST_F(Chooser, CancelWritesNothing)
{
    const OmbrelInstallations list(0, false, registry.get());
    OmbrelChooserDialog d(list, 8, nullptr, last.get());
    // Moves the selection off the preselected first row, so that Cancel has a change to throw
    // away.
    d.buttons().at(2)->click();
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("&Cancel"))
            b->click();
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(last->allKeys().isEmpty());
}

} // namespace
