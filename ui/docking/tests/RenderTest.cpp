// Renders the dialog frame, the message boxes of every level, the check message box and the
// wizard into PNG files under <build>/ui/docking/renders, for a look at them.
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/dialogs/OmbrelWizard.h"

#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/docking/tests/DockingTestValues.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using B = OmbrelMessageBox;

// mkpath also succeeds when the directory is already there, so this can be called for each
// picture. A directory that can't be made shows up as a failed save.
QString renderDir()
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ui/docking/renders");
    QDir().mkpath(dir);
    return dir;
}

// Shows the widget, shrinks or grows it to its size hint, and only then reads its size for the
// image. The assertion returns from this helper alone: the test is marked failed but goes on to
// its next picture.
void save(QWidget *widget, const QString &name)
{
    widget->show();
    widget->adjustSize();
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new image has undefined contents, and parts the widget leaves transparent would show them.
    image.fill(Qt::white);
    widget->render(&image);
    ASSERT_TRUE(image.save(renderDir() + "/" + name + ".png")) << name.toStdString();
}

using Flag = dravo::test::MemoryFlag;

TEST(Render, MessageBoxesOfEveryLevel)
{
    const struct
    {
        B::Icon level;
        const char *name;
        const char *heading;
    } levels[] = {
        {B::NoIcon, "none", "No level"},        {B::Information, "information", "Download complete"},
        {B::Warning, "warning", "File changed"}, {B::Critical, "critical", "Disassembly failure"},
        {B::Question, "question", "Save changes?"}, {B::Success, "success", "Build succeeded"},
    };
    for (const auto &l : levels) {
        // The boxes are only shown, not executed, so no answer is waited for and the test runs on
        // unattended.
        B box("DravoOmbrel", l.heading, "The file 'main.c' has been changed outside the editor.", l.level,
              B::Yes | B::Default, B::No, B::Cancel | B::Escape, nullptr, 0);
        save(&box, QStringLiteral("messagebox-%1").arg(QLatin1String(l.name)));
    }
    // Declared before the box that gets its address, so it is destroyed after it.
    Flag ask;
    ask.setValue(true);
    B suppressible("DravoOmbrel", "Rebuild solution?", "All projects of the solution will be cleaned and built again.",
                   B::Question, B::Ok | B::AutoAnswerIfFalse, B::Cancel | B::Default | B::Escape, 0, &ask, B::Ok);
    save(&suppressible, "messagebox-suppressible");
    B plain("DravoOmbrel", "", "A box without a heading shows no title strip.", B::Critical, B::Ok, 0, 0, nullptr, 0);
    save(&plain, "messagebox-no-heading");
}

TEST(Render, CheckMessageBox)
{
    // The icon comes from the style in use, so this picture differs between platforms and styles.
    OmbrelCheckMessageBox box(nullptr, "Replace Files", "Replace the existing file 'board.h'?",
                              QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32), 0x1F3,
                              0x10);
    save(&box, "checkmessagebox");
}

TEST(Render, DialogFrame)
{
    // The picture needn't have this size, since save() adjusts the dialog before drawing it.
    OmbrelDialog dialog(nullptr, "Render", false, nullptr, QSize(420, 260));
    dialog.setWindowTitle("Dialog frame");
    dialog.createHeaderLabel("New Connection");
    // A layout constructed on a widget is installed on it at once. The main and option parts each
    // get their own here, and their contents are children of that part, not of the dialog itself.
    auto *main = new QVBoxLayout(dialog.mainPart());
    main->addWidget(new QLabel("Host:", dialog.mainPart()));
    main->addWidget(new QLineEdit("localhost", dialog.mainPart()));
    dialog.createButtonBar(OmbrelDialog::Ok | OmbrelDialog::Default, OmbrelDialog::Cancel | OmbrelDialog::Escape,
                           OmbrelDialog::Retry, 0);
    auto *options = new QHBoxLayout(dialog.optionPart());
    options->addWidget(new QCheckBox("Connect at start-up", dialog.optionPart()));
    save(&dialog, "dialog");
}

TEST(Render, WizardPages)
{
    OmbrelWizard wizard(nullptr, "Wizard", false, nullptr, QSize(480, 320));
    wizard.setWindowTitle("New Project");
    // Keeps the pages in the order they were added, so that one can be named by index afterwards.
    QList<QWidget *> pages;
    for (const char *title : {"Choose a project type", "Name the project", "Select the target"}) {
        auto *page = new QLabel(QStringLiteral("The page: %1.").arg(QLatin1String(title)));
        page->setAlignment(Qt::AlignCenter);
        pages << page;
        wizard.addPage(page, QLatin1String(title));
    }
    // Index 2 is the last of the three pages; Finish is enabled for that page only.
    wizard.setFinishEnabled(pages[2], true);
    wizard.show();
    save(&wizard, "wizard-first");
    // Called by name through the meta-object, so the wizard must keep a slot or invokable method
    // called next. Two steps lead from page 0 over page 1 to page 2, with one picture at each.
    QMetaObject::invokeMethod(&wizard, "next");
    save(&wizard, "wizard-middle");
    QMetaObject::invokeMethod(&wizard, "next");
    save(&wizard, "wizard-last");
}

} // namespace
