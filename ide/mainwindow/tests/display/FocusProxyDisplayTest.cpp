// The focus proxy on a virtual display: Cut, Copy, Paste, Undo and Select All reach whichever
// widget has the focus (the code editor, a line edit, a list, the text log), the search walks
// up the focus widget's parents, a proxy widget takes the focus widget's place, and the main
// window's current editor answers last.
#include "ide/mainwindow/FocusProxy.h"

#include "ide/editor/CodeEdit.h"
#include "ui/docking/output/TextLogWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a slot of its own, as a docked window's top with "save()".
class SavingWindow : public QWidget
{
    Q_OBJECT
public:
    int saves = 0;
public slots:
    void save() { ++saves; }
};

void showActive(QWidget &w)
{
    w.resize(480, 360);
    w.move(60, 60);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

void focus(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }));
}

struct Commands
{
    explicit Commands(QObject *parent)
        : cut(parent, "cut()"), copy(parent, "copy()"), paste(parent, "paste()"),
          undo(parent, "undo()"), selectAll(parent, "selectAll()")
    {
    }
    FocusProxy cut, copy, paste, undo, selectAll;
};

TEST(FocusProxyDisplay, EditCommandsReachTheFocusedWidget)
{
    SavingWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new CodeEdit(&window, Path(QStringLiteral("/tmp/proxy-sample.c")));
    editor->setText(QStringList{QStringLiteral("int main(void)")});
    auto *line = new QLineEdit(QStringLiteral("hello"), &window);
    auto *list = new QListWidget(&window);
    list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *log = new TextLogWidget(&window);
    log->appendLine(QStringLiteral("Build complete"));
    for (QWidget *w : {static_cast<QWidget *>(editor), static_cast<QWidget *>(line), static_cast<QWidget *>(list),
                       static_cast<QWidget *>(log)})
        layout->addWidget(w);
    showActive(window);
    Commands c(&window);
    QClipboard *clipboard = QApplication::clipboard();

    const struct {
        const char *name;
        QWidget *widget;
        std::function<QString()> content;
    } kinds[] = {
        {"code editor", editor, [editor] { return editor->text(); }},
        {"line edit", line, [line] { return line->text(); }},
    };
    for (const auto &k : kinds) {
        focus(k.widget);
        const QString original = k.content();
        c.selectAll.activated();
        c.copy.activated();
        EXPECT_EQ(clipboard->text(), original) << k.name;
        c.cut.activated();
        EXPECT_TRUE(k.content().isEmpty()) << k.name;
        c.undo.activated();
        EXPECT_EQ(k.content(), original) << k.name;
        clipboard->setText(QStringLiteral("X"));
        c.selectAll.activated();
        c.paste.activated();
        EXPECT_EQ(k.content(), QStringLiteral("X")) << k.name;
    }

    // A list selects all; it has no copy slot, so Copy reaches its window, which has none either.
    focus(list);
    c.selectAll.activated();
    EXPECT_EQ(list->selectedItems().size(), 3);
    clipboard->setText(QStringLiteral("unchanged"));
    c.copy.activated();
    EXPECT_EQ(clipboard->text(), QStringLiteral("unchanged"));

    // The text log copies its selection.
    focus(log);
    c.selectAll.activated();
    c.copy.activated();
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("Build complete"))) << clipboard->text().toStdString();

    // The search walks up to the window's own slot.
    FocusProxy save(&window, "save()");
    focus(line);
    save.activated();
    EXPECT_EQ(window.saves, 1);
}

TEST(FocusProxyDisplay, ProxyWidgetAndCurrentEditor)
{
    SavingWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(QStringLiteral("abc"), &window);
    auto *other = new QLineEdit(QStringLiteral("other"), &window);
    layout->addWidget(line);
    layout->addWidget(other);
    showActive(window);
    QClipboard *clipboard = QApplication::clipboard();
    Commands c(&window);

    // With a proxy widget, the focus widget is not consulted.
    focus(line);
    FocusProxy::setProxyWidget(other);
    c.selectAll.activated();
    c.copy.activated();
    EXPECT_EQ(clipboard->text(), QStringLiteral("other"));
    FocusProxy::setProxyWidget(nullptr);
    c.selectAll.activated();
    c.copy.activated();
    EXPECT_EQ(clipboard->text(), QStringLiteral("abc"));

    // A slot nobody has is ignored; the current editor answers when the chain has no taker.
    SavingWindow editorWindow;
    FocusProxy::setCurrentEditorSource([&editorWindow] { return &editorWindow; });
    FocusProxy missing(&window, "locateMemory()");
    missing.activated();
    EXPECT_EQ(missing.target(), nullptr);
    QWidget plain;
    auto *lone = new QLineEdit(&plain);
    showActive(plain);
    focus(lone);
    FocusProxy save(&plain, "save()");
    EXPECT_EQ(save.target(), &editorWindow);
    save.activated();
    EXPECT_EQ(editorWindow.saves, 1);
    EXPECT_EQ(window.saves, 0);
    FocusProxy::setCurrentEditorSource({});
    save.activated();
    EXPECT_EQ(editorWindow.saves, 1);
}

} // namespace

#include "FocusProxyDisplayTest.moc"
