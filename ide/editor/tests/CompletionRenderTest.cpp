// Pictures of the completion popup in its states, the editor's context menu, a chooser and the
// mini toolbar, written to the build tree to be looked at (again at QT_SCALE_FACTOR=2).
#include "foundation/UserData.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/SuggestionPopup.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/Separators.h"
#include "foundation/images/ImageGetters.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts a live editor widget into several display states and saves a grab of each as a PNG, so the
// tests check that a picture could be made and written, not how it looks. The fixture builds the
// settings and the editor for each test and takes them down in a fixed order. A test gives the
// editor its text, brings up a popup, menu or toolbar by a real request or by hand, grabs it and
// saves it under a name that also carries the scale factor.
QString picture(const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/editor/pictures");
    QDir().mkpath(dir);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("@") + qEnvironmentVariable("QT_SCALE_FACTOR") : QString();
    return dir + QLatin1Char('/') + name + scale + QStringLiteral(".png");
}

struct Render : ::testing::Test {
    QTemporaryDir root, dir;
    EnvironmentSettings settings;
    dravo::test::WarningCapture warnings;
    std::unique_ptr<OmbrelCodeEdit> edit;
    // Owns the actions; Actions is handed raw pointers to them, so each has to be removed there
    // before this vector is destroyed.
    std::vector<std::unique_ptr<OmbrelAction>> commands;
    void SetUp() override
    {
        // The order matters: createEntries() comes before the two properties are used, and
        // environment points at this fixture's settings before OmbrelCodeEdit::init() and the
        // editor's constructor run.
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        settings.textEditorCodeCompletion->setValue(true);
        settings.textEditorMiniToolbar->setValue(true);
        OmbrelCodeEdit::init();
        edit = std::make_unique<OmbrelCodeEdit>(nullptr, "editor", Qt::WindowFlags(), OmbrelCodeEdit::Text);
        edit->resize(560, 260);
        edit->move(40, 40);
        edit->show();
    }
    void TearDown() override
    {
        // The popup goes first because it may have been constructed with a raw pointer to the
        // editor, which the next line destroys.
        CodeEdit::clearSuggestion(true);
        edit.reset();
        // Removal goes by objectName(), so it relies on command() giving the action the same name
        // it registers it under.
        for (auto &a : commands)
            Actions::remove(a->objectName());
        // The runner is static and may hold a lambda that captured a test's locals by reference;
        // clearing it here also covers a test that ended early on a failed assertion.
        OmbrelCodeEdit::setMenuRunner({});
        // Events still queued are handled while environment points at the settings, before it is
        // reset.
        QApplication::processEvents();
        environment = nullptr;
        warnings.take();
    }
    void command(const QString &name, const QString &label, QPixmap *icon = nullptr, const QString &key = QString())
    {
        // The array from toLatin1() lives only until the end of this statement, so its pointer is
        // good for the constructor call and no longer. Without an icon the constructor that takes
        // none is chosen.
        auto a = icon ? std::make_unique<OmbrelAction>(label, QIcon(*icon), label + QStringLiteral("%1"), QKeySequence(key), nullptr,
                                                       name.toLatin1().constData())
                      : std::make_unique<OmbrelAction>(label, label + QStringLiteral("%1"), QKeySequence(key), nullptr,
                                                       name.toLatin1().constData());
        Actions::add(name, a.get());
        commands.push_back(std::move(a));
    }
    void open(const char *text)
    {
        const QString path = dir.filePath(QStringLiteral("main.c"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        edit->setFilename(Path(path), true);
        ASSERT_TRUE(edit->load(Path(path)));
        // Lets the parse request made by the load end; a findSuggestions() call while it still
        // runs would be dropped.
        edit->waitForIndexThread();
    }
    // The editor with the popup drawn where it stands on the screen.
    QImage withPopup()
    {
        QApplication::processEvents();
        QImage image = edit->grab().toImage();
        // The popup is a window of its own, so grabbing the editor leaves it out and it has to be
        // painted on top.
        if (QWidget *popup = CodeEdit::suggestionPopup()) {
            QPainter p(&image);
            // A top-level window's pos() is in screen coordinates, hence the mapping back: a popup
            // moved to mapToGlobal(120, 70) is drawn at (120, 70). Whatever reaches past the
            // editor's edges is cut off.
            p.drawImage(edit->mapFromGlobal(popup->pos()), popup->grab().toImage());
        }
        return image;
    }
};

TEST_F(Render, SuggestionsOfARealCompletion)
{
    open("#include <stdio.h>\nint PRIcount;\nvoid printer(void);\nint main(void)\n{\n    pri\n}\n");
    edit->setCaret(CodeBufferPosition(5, 7), false);
    edit->findSuggestions();
    edit->waitForIndexThread();
    // Called directly once the worker is done, so the popup is up on return without waiting for an
    // event to be delivered.
    QMetaObject::invokeMethod(edit.get(), "presentSuggestions", Qt::DirectConnection);
    ASSERT_TRUE(CodeEdit::popupSuggestionVisible());
    EXPECT_TRUE(withPopup().save(picture(QStringLiteral("completion-suggestions"))));
}

TEST_F(Render, SignatureDiagnosticsAndSuggestionsTogether)
{
    open("int main(void)\n{\n    shape_add(1, w\n}\n");
    edit->setCaret(CodeBufferPosition(2, 18), false);
    // Filled by hand, with no completion run, so the content is the same each time. Registering it
    // with CodeEdit is what lets withPopup() and TearDown() find it.
    auto *popup = new SuggestionPopup(nullptr, "SuggestionPopup", Qt::ToolTip | Qt::FramelessWindowHint, edit.get());
    CodeEdit::setSuggestionPopup(popup);
    for (const char *m : {"use of undeclared identifier 'w'", "implicit declaration of function 'shape_add' is invalid in C99"})
        popup->addDiagnostic(CodeEditDiagnostic{Bookmark(QStringLiteral("/main.c"), 3, 18, QString::fromLatin1(m), Bookmark::Error), {}});
    // The index counts every part, brackets and commas included: part 4 is "int height", matching
    // the second argument, where the caret stands. In the shorter signature below, part 2 is "int
    // width".
    const CodeEditSignature s{{"shape_add", "(", "int width", ", ", "int height", ", ", "const char *label", ")"}, 4};
    popup->addSignature(s);
    popup->addSignature(CodeEditSignature{{"shape_add", "(", "int width", ")"}, 2});
    popup->setCurrentSignature(s);
    popup->signatureRow()->show();
    popup->diagnosticsSeparator()->show();
    popup->suggestionsSeparator()->show();
    popup->suggestionList()->show();
    for (const char *n : {"width", "wide_mode", "window_count", "write_register"})
        popup->addSuggestion(CodeEditSuggestion(*getSourceBrowserPublicVariablePixmap(), 1, CodeEditTemplate(n, n, n)));
    popup->suggestionList()->setCurrentRow(0);
    // The row height is read from row 0, so the rows must be added first. With 16-pixel rows this
    // gives 4 * 16 + 2 = 66, and the two diagnostics get 2 * 16 + 1 = 33. Both heights are fixed
    // before the popup's sizeHint() is taken.
    popup->suggestionList()->setFixedHeight(4 * popup->suggestionList()->sizeHintForRow(0) + 2);
    popup->diagnosticListBox()->setFixedHeight(2 * popup->diagnosticListBox()->sizeHintForRow(0) + 1);
    popup->move(edit->mapToGlobal(QPoint(120, 70)));
    popup->resize(popup->sizeHint());
    popup->show();
    EXPECT_TRUE(withPopup().save(picture(QStringLiteral("completion-signature-diagnostics"))));
}

TEST_F(Render, TheMainContextMenuWhileStopped)
{
    struct Stopped : CodeEditWindowServices {
        int windowState() const override { return 3; }
    } window;
    // Only a pointer to the local object is handed over, so it has to stay alive while the context
    // menu event below is handled.
    OmbrelCodeEdit::setWindowServices(&window);
    const char *names[][2] = {{"EditGoToDefinition", "Go To Definition"}, {"BreakpointToggle", "Toggle Breakpoint"},
                              {"BreakpointToggleEnable", "Enable Breakpoint"}, {"EditFindInDocument", "Find In Document"},
                              {"EditFindInProject", "Find In Project"}, {"EditFindInSolution", "Find In Solution"},
                              {"Debug.RunToCursor", "Run To Cursor"}, {"Debug.SetNextStatement", "Set Next Statement"},
                              {"Debug.ShowNextStatement", "Show Next Statement"}, {"DebugQuickWatch", "Quick Watch"},
                              {"DebugAddToWatch", "Add To Watch"}, {"SetExpressionBreakpoint", "Set Breakpoint On"},
                              {"DebugLocateMemory", "Locate Memory"}, {"ToolCheckSyntax", "Check Syntax"},
                              {"EditCut", "Cut"}, {"EditCopy", "Copy"}, {"EditPaste", "Paste"},
                              {"EditToggleVisibleWhitespace", "View Whitespace"}, {"EditProperties", "Properties"}};
    for (auto &n : names)
        command(QString::fromLatin1(n[0]), QString::fromLatin1(n[1]));
    edit->setText(QStringLiteral("int count;\n"));
    edit->setCaret(CodeBufferPosition(0, 5), false);
    QImage menuImage, optionsImage;
    // Takes the place of running the menu, which would wait for a user. The pictures are taken
    // inside the callback, while the menu is known to exist, and adjustSize() gives it its size
    // since it is not shown.
    OmbrelCodeEdit::setMenuRunner([&](QMenu *menu, const QPoint &) {
        menu->adjustSize();
        menuImage = menu->grab().toImage();
        for (QAction *a : menu->actions()) {
            // The text is compared with its mnemonic ampersand. If no submenu matches,
            // optionsImage stays null and saving it fails the expectation below.
            if (a->menu() && a->text() == QLatin1String("Option&s")) {
                a->menu()->adjustSize();
                optionsImage = a->menu()->grab().toImage();
            }
        }
    });
    // Forty pixels right of the margin, so the click falls on the text area and not on the margin.
    const QPoint at(edit->marginWidth() + 40, 5);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    // sendEvent() returns after the event is handled, so the images can be checked straight away.
    QApplication::sendEvent(edit.get(), &e);
    ASSERT_FALSE(menuImage.isNull());
    EXPECT_TRUE(menuImage.save(picture(QStringLiteral("context-menu-stopped"))));
    EXPECT_TRUE(optionsImage.save(picture(QStringLiteral("context-menu-options"))));
    OmbrelCodeEdit::setWindowServices(nullptr);
}

TEST_F(Render, TheBookmarkChooserAndTheMiniToolbar)
{
    command(QStringLiteral("BookmarkClearAll"), QStringLiteral("Clear All Bookmarks"));
    for (const char *n : {"EditIndent", "EditOutdent", "EditComment", "HTMLBold", "HTMLItalic", "HTMLUnderline"})
        command(QString::fromLatin1(n), QString::fromLatin1(n), getSmallInfoIconPixmap());
    QStringList text;
    for (int i = 0; i < 20; ++i)
        text << QStringLiteral("x = %1;").arg(i);
    edit->setText(text.join(QLatin1Char('\n')));
    edit->setBookmarkIcon(2, 1);
    edit->setBookmarkIcon(9, 1);
    OmbrelPopupMenu *menu = edit->gotoBookmarkMenu();
    // The menu is never popped up, so the signal is emitted by hand for whatever fills the menu on
    // it; the size is adjusted only afterwards, to fit the entries.
    emit menu->aboutToShow();
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().toImage().save(picture(QStringLiteral("bookmark-chooser"))));
    edit->setSelection(CodeEditSelection({1, 0}, {3, 2}));
    edit->showMiniPalette(edit->mapToGlobal(QPoint(100, 120)));
    // Stops the test here if no toolbar came up, since the pointer is dereferenced below.
    ASSERT_TRUE(OmbrelCodeEdit::miniPalette());
    QApplication::processEvents();
    EXPECT_TRUE(OmbrelCodeEdit::miniPalette()->grab().toImage().save(picture(QStringLiteral("mini-toolbar"))));
    OmbrelCodeEdit::miniPalette()->close();
}

} // namespace
