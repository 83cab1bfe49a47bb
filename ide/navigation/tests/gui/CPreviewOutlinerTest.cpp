// The C outline as the parser's events build it: rows, nesting, groups, access sections and
// context names, with the outline settings on and off.
#include "foundation/Path.h"
#include "foundation/UserData.h"
#include "ide/navigation/gui/CPreviewOutliner.h"
#include "ide/navigation/gui/OutlineListViewItem.h"
#include "properties/EnvironmentSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

// Parses short C sources with a CPreviewOutliner attached and compares the tree it builds with
// expected text. The fixture publishes a fresh EnvironmentSettings through the environment global,
// and a test may change the settings before it asks for an outline. The outline helper then writes
// the source to a file, parses it and flattens the tree into indented strings, so one expectation
// covers text, nesting, context, line and open state. A last test renders the rows to a picture
// instead. This printer sits outside the unnamed namespace, beside QString, so that GoogleTest
// finds it by argument-dependent lookup and prints readable strings on failure.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class CPreviewOutlinerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // User data is redirected to the temporary directory before the settings object exists,
        // which keeps the test away from the real user's data.
        setRootUserDataDir(root.path());
        settings = std::make_unique<EnvironmentSettings>();
        // The global only borrows the object; the fixture's unique_ptr owns it.
        environment = settings.get();
        settings->createEntries();
        setAll(true);
    }
    void TearDown() override
    {
        // The global is cleared before the object is freed, so it never points at a destroyed one.
        environment = nullptr;
        settings.reset();
    }

    void setAll(bool on)
    {
        // Sets the five outline settings together. Each is written as text and read back as a
        // bool, which confirms that "Yes" and "No" are understood.
        for (EnvironmentPropertyValue *value :
             {settings->windowsOutlineGroupIncludes, settings->windowsOutlineGroupDefines,
              settings->windowsOutlineGroupTopLevelItems, settings->windowsOutlineGroupVisibility,
              settings->windowsOutlineHideRegionPrefix}) {
            ASSERT_TRUE(value);
            value->setValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
            ASSERT_EQ(value->toBool(), on);
        }
    }

    // The outline of a source as indented lines: "text [context] line" with "+" for an open
    // row that has children.
    QStringList outline(const QByteArray &source)
    {
        // Directory, view, outliner and database are new for each call, so several outlines in one
        // test cannot influence each other.
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/outline.c");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source);
        file.close();
        QTreeWidget view;
        // The view is declared before the outliner that holds its address, and so outlives it.
        CPreviewOutliner outliner(&view, nullptr);
        SourceBrowserDatabase database;
        SourceBrowserCParser parser(&database, nullptr, &outliner);
        parser.parseFile(Path(path));
        QStringList lines;
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            auto *row = dynamic_cast<CodeOutlineListViewItem *>(item);
            EXPECT_TRUE(row);
            QString text = QString(depth * 2, QLatin1Char(' ')) + row->text(0);
            // The context is printed only when it differs from the row's text: "x 3" has equal
            // ones, while "#define X 1 [X] 1" does not.
            if (row->context() != row->text(0))
                text += QStringLiteral(" [%1]").arg(row->context());
            text += QStringLiteral(" %1").arg(row->line());
            // A closed group gets no "+", although its children are still listed below it, because
            // the walk does not depend on the open state.
            if (row->childCount() > 0 && row->isExpanded())
                text += QStringLiteral(" +");
            lines << text;
            for (int i = 0; i < row->childCount(); ++i)
                walk(row->child(i), depth + 1);
        };
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            walk(view.topLevelItem(i), 0);
        return lines;
    }

    QTemporaryDir root;
    std::unique_ptr<EnvironmentSettings> settings;
};

TEST_F(CPreviewOutlinerTest, GroupsAndBranches)
{
    EXPECT_EQ(outline("#include <a.h>\n#include <b/c.h>\n#include \"local.h\"\nint x;\n"),
              (QStringList{QStringLiteral("#includes 0"),
                           QStringLiteral("  #include <a.h> [<a.h>] 0"),
                           QStringLiteral("  #include <b/c.h> [<b/c.h>] 1"),
                           QStringLiteral("  #include \"local.h\" [\"local.h\"] 2"),
                           QStringLiteral("x 3")}));
    // A single include gets no group row.
    EXPECT_EQ(outline("#include <one.h>\n"), QStringList{QStringLiteral("#include <one.h> [<one.h>] 0")});
    // "#else" ends the "#ifdef" branch and becomes its sibling, and "#endif" is listed as the last
    // child of the branch it closes.
    EXPECT_EQ(outline("#ifdef DEBUG\n#define X 1\n#else\n#endif\n"),
              (QStringList{QStringLiteral("#ifdef DEBUG [DEBUG] 0 +"),
                           QStringLiteral("  #define X 1 [X] 1"),
                           QStringLiteral("#else 2 +"),
                           QStringLiteral("  #endif 3")}));
    EXPECT_EQ(outline("typedef int a_t;\ntypedef long b_t;\n"),
              (QStringList{QStringLiteral("File scope typedefs 0"),
                           QStringLiteral("  a_t 0"),
                           QStringLiteral("  b_t 1")}));
    // With the prefix hidden the region row reads "Drivers" alone; the end marker stays inside the
    // region as its last child.
    EXPECT_EQ(outline("/*! \\region Drivers */\nint d;\n/*! \\endregion */\n"),
              (QStringList{QStringLiteral("Drivers 0 +"),
                           QStringLiteral("  d 1"),
                           QStringLiteral("  #endregion 2")}));
}

TEST_F(CPreviewOutlinerTest, MethodGroupsAndAccessSections)
{
    // Two successive methods of A share a group, while the only method of B stays at the top
    // level. An empty parameter list is shown as "(void)".
    EXPECT_EQ(outline("int A::f() { }\nint A::g(int x) { }\nint B::h() { }\n"),
              (QStringList{QStringLiteral("A::A methods [A methods] 0 +"),
                           QStringLiteral("  A::f (void) [f] 0"),
                           QStringLiteral("  A::g (int x) [g] 1"),
                           QStringLiteral("B::h (void) [h] 2")}));
    EXPECT_EQ(outline("class C {\npublic:\nint a;\nprivate:\nint b;\n};\nint after;\n"),
              (QStringList{QStringLiteral("C 0 +"),
                           QStringLiteral("  public: 1 +"),
                           QStringLiteral("    a 2"),
                           QStringLiteral("  private: 3 +"),
                           QStringLiteral("    b 4"),
                           QStringLiteral("after 6")}));
    // An empty section keeps its row, without a "+", and the next label must not nest inside it.
    EXPECT_EQ(outline("class E {\npublic:\nprivate:\nint m;\n};\nint after;\n"),
              (QStringList{QStringLiteral("E 0 +"),
                           QStringLiteral("  public: 1"),
                           QStringLiteral("  private: 2 +"),
                           QStringLiteral("    m 3"),
                           QStringLiteral("after 5")}));
    EXPECT_EQ(outline("typedef struct {\nint x;\n} S;\n"),
              (QStringList{QStringLiteral("struct [] 0 +"),
                           QStringLiteral("  x 1"),
                           QStringLiteral("S 2")}));
}

TEST_F(CPreviewOutlinerTest, SettingsOff)
{
    setAll(false);
    // With grouping off, a hangs directly under C with no "public:" row, and the two includes stay
    // separate.
    EXPECT_EQ(outline("class C {\npublic:\nint a;\n};\n#include <a.h>\n#include <b.h>\n"),
              (QStringList{QStringLiteral("C 0 +"),
                           QStringLiteral("  a 2"),
                           QStringLiteral("#include <a.h> [<a.h>] 4"),
                           QStringLiteral("#include <b.h> [<b.h>] 5")}));
    EXPECT_EQ(outline("/*! \\region Drivers */\n/*! \\endregion */\n"),
              (QStringList{QStringLiteral("#region Drivers 0 +"), QStringLiteral("  #endregion 1")}));
}

} // namespace

#include "ui/toolkit/listview/OmbrelListView.h"

#include <QImage>
#include <QPixmap>

namespace {

// The outline as the window shows it, rendered to a picture in the build tree
// (outline-rows.png) to be looked at; each row carries its kind's 16-pixel icon.
TEST_F(CPreviewOutlinerTest, RowsRenderWithTheirIcons)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/render.c");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#include <stdio.h>\n#include \"board.h\"\n#define LED 5\n// FIXME: debounce\n"
               "typedef struct {\n  int pin;\n} Led;\nclass Blinker {\npublic:\n  void toggle();\n"
               "private:\n  int state;\n};\nint Blinker::toggle() { }\nint main(void) { return 0; }\n");
    file.close();
    OmbrelListView view(nullptr);
    view.resize(320, 420);
    view.setSorting(-1); // source order, as the outline window shows it
    CPreviewOutliner outliner(&view, nullptr);
    SourceBrowserDatabase database;
    SourceBrowserCParser parser(&database, nullptr, &outliner);
    parser.parseFile(Path(path));
    // Groups such as "#includes" start closed, so their children would be absent from the picture
    // without this.
    view.expandAll();
    const QImage image = view.grab().toImage();
    image.save(QStringLiteral(DRAVO_BINARY_DIR "/outline-rows.png"));
    ASSERT_GE(view.topLevelItemCount(), 5);
    // SetUp switched grouping on, so the two includes share this first row.
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("#includes"));
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        auto *row = static_cast<OmbrelListViewItem *>(view.topLevelItem(i));
        EXPECT_EQ(row->pixmap(0).width(), 16) << row->text(0).toStdString();
    }
}

} // namespace
