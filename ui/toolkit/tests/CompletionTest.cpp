// The choosers and completing fields: the combo box's decorated items, the configuration
// chooser, the file matcher against find(1), the address field's solution mode against xmllint
// and grep, and its file-system mode, keys and Forth line.
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/AddressComboBox.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include "WidgetSupport.h"

#include "foundation/gui/BookmarkIcons.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace dravo::test;

namespace {

// Skips empty parts, so the newline that ends a tool's output adds no empty entry. Being a set, it
// drops order and duplicates: "a\nb\na\n" gives two entries, a and b.
QSet<QString> lines(const QByteArray &out)
{
    QSet<QString> set;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        set.insert(line);
    return set;
}

// Texts of the rows as a set, to compare with a tool's output whatever the order of either. Two
// rows with the same text count as one here, so a check that cares about repeats needs count() as
// well.
QSet<QString> rowTexts(const OmbrelListBox *list)
{
    QSet<QString> set;
    for (int i = 0; i < list->count(); ++i)
        set.insert(list->item(i)->text());
    return set;
}

// Keeps the order of the items, unlike rowTexts, because the chooser test checks where its
// headings stand.
QStringList itemTexts(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

// The active configuration is a plain member, so a test can change it while a chooser exists and
// see whether the chooser reads it again.
struct FakeWindow : ToolkitWindowServices
{
    QObject *window() override { return nullptr; }
    QString activePerspective() const override { return QStringLiteral("Standard"); }
    QString buildConfiguration() const override { return active; }
    QString active = QStringLiteral("ARM Flash Debug");
};

// The project model as the address field and the chooser see it: configurations by flag, and
// the files of a solution file read in tree order (files below configurations left out).
struct FakeProject : ToolkitProjectServices
{
    // Compares flags for equality and does not test bits: 4 gives the two names the chooser lists
    // as public, 1 gives "Common", and any other value gives "Hidden Flash". The element is
    // ignored, which is why the tests can pass nullptr.
    QStringList configurations(ProjectElement *, int flags) const override
    {
        if (flags == 4)
            return {QStringLiteral("ARM Flash Debug"), QStringLiteral("ARM RAM Release")};
        if (flags == 1)
            return {QStringLiteral("Common")};
        return {QStringLiteral("Hidden Flash")};
    }
    // Looks at the path alone. A test that leaves it empty runs without a solution.
    bool haveSolution() const override { return !solution.isEmpty(); }
    // Reads and parses the file afresh on each call, so a changed path takes effect at once. A
    // file that cannot be opened or parsed gives no visits and no error.
    void forEachSolutionFile(const std::function<void(const QString &, const QString &)> &visit) const override
    {
        QDomDocument document;
        QFile file(solution);
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return;
        const QDir base = QFileInfo(solution).dir();
        // Held in a std::function and captured by reference because a lambda cannot otherwise call
        // itself by name. The walk is depth first, and a file is visited before its children.
        std::function<void(const QDomElement &)> walk = [&](const QDomElement &parent) {
            for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                // The continue also passes over the walk(e) below, so nothing nested in a
                // configuration is reached, at whatever depth.
                if (e.tagName() == u"configuration")
                    continue;
                if (e.tagName() == u"file") {
                    // A relative file_name is taken from the solution file's own directory, not
                    // from the working directory; QDir::filePath returns an absolute one
                    // unchanged.
                    const QString path = base.filePath(e.attribute(QStringLiteral("file_name")));
                    visit(path, QFileInfo(path).fileName());
                }
                walk(e);
            }
        };
        walk(document.documentElement());
    }
    // Lower case on purpose for the file-system test: system.S must not count as an "s" file
    // there.
    QStringList allExtensions() const override { return {QStringLiteral("c"), QStringLiteral("h"), QStringLiteral("s")}; }
    QString solution;
};

// Records each Forth line in place of running it, so a test can compare both the lines and their
// number.
struct FakeAddressServices : AddressFieldServices
{
    QPixmap filePresentationPixmap(const QFileInfo &) override { return QPixmap(); }
    void runForthLine(const QByteArray &line) override { ran << line; }
    QList<QByteArray> ran;
};

// Gives each test its own directory tree and its own fakes, reached by the widgets through the
// global service pointers. Widgets made in a test body are gone before TearDown clears those
// pointers.
class CompletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        // Resolves symbolic links once, so that typed paths, the arguments of find and the
        // expected rows all start with the same spelling.
        root = QDir(dir.path()).canonicalPath();
        // Upper-case directory names are what a lower-cased path can never reach on Linux.
        for (const char *d : {"Src", "SRC_old", "Src/Sub", "Src/Sub2", "include", "Docs", "docs"})
            QDir(root).mkpath(QString::fromLatin1(d));
        // The names mix upper and lower case, and files with directories, so that matching by
        // case, by type and by extension give different results. The contents do not matter.
        for (const char *f : {"src.c", "Startup.s", "Readme.txt", "srcList.txt", "Src/stm32.h", "Src/Startup.c",
                              "Src/spi.c", "Src/system.S", "Src/stm32f10x.map", "Src/Sub/x.c", "include/stm32.h"})
            writeFile(root + QLatin1Char('/') + QLatin1String(f), "x\n");
        toolkitWindowServices = &window;
        toolkitProjectServices = &project;
        addressFieldServices = &address;
    }
    void TearDown() override
    {
        // The offscreen platform cannot raise the completion list's window; nothing else may warn.
        for (const QString &warning : platformNotes.take())
            EXPECT_EQ(warning, QStringLiteral("This plugin does not support raise()"));
        // The fakes are members and die with the fixture, so the globals must not keep pointing at
        // them.
        toolkitWindowServices = nullptr;
        toolkitProjectServices = nullptr;
        addressFieldServices = nullptr;
    }
    // Returns paths as find prints them, each beginning with the directory argument; given an
    // absolute directory they compare directly with the rows. A missing directory makes find exit
    // with an error and fails the check below, so callers must not ask for one.
    QSet<QString> find(const QStringList &args)
    {
        const QString tool = findTool(QStringLiteral("find"));
        EXPECT_FALSE(tool.isEmpty()) << "find is missing";
        const ToolResult r = runTool(tool, args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return lines(r.out);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    WarningCapture platformNotes;
    QTemporaryDir dir;
    QString root;
    FakeWindow window;
    FakeProject project;
    FakeAddressServices address;
};

// Types each path into a fresh selector, in both modes, and expects the rows find gives for the
// same prefix. In file mode directories are rows too. Typing "/s" should give five rows there
// (Src, SRC_old, src.c, Startup.s, srcList.txt), and two in directory mode.
TEST_F(CompletionTest, FileMatcherEqualsFindIname)
{
    struct Case
    {
        const char *typed;     // below the root
        const char *directory; // what find searches
        // Empty means no rows are expected and find is not run.
        const char *pattern;
    };
    // "/Src/stm32.h" pairs with "stm32*": the typed extension does not narrow the match, so
    // stm32f10x.map is expected as well. "/Src/Sub" without a final slash matches names in Src and
    // does not list what is inside Sub.
    const Case cases[] = {
        {"/Src/", "/Src", "*"},
        {"/Src/s", "/Src", "s*"},
        {"/Src/ST", "/Src", "ST*"},
        {"/Src/stm32.h", "/Src", "stm32*"},
        {"/s", "", "s*"},
        {"/SRC", "", "SRC*"},
        {"/D", "", "D*"},
        {"/Src/Sub", "/Src", "Sub*"},
        {"/", "", "*"},
        {"/Missing/s", "/Missing", ""},
    };
    for (const Case &c : cases) {
        for (auto mode : {FileSelectorComboBox::SelectFile, FileSelectorComboBox::SelectDirectory}) {
            SCOPED_TRACE(std::string(c.typed) + (mode == FileSelectorComboBox::SelectFile ? " files" : " dirs"));
            FileSelectorComboBox selector(mode);
            selector.lineEdit()->setText(root + QLatin1String(c.typed));
            QSet<QString> expected;
            // find would fail on the missing directory, so that case keeps the empty set.
            if (*c.pattern) {
                QStringList args{root + QLatin1String(c.directory), QStringLiteral("-mindepth"), QStringLiteral("1"),
                                 QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-iname"),
                                 QLatin1String(c.pattern)};
                if (mode == FileSelectorComboBox::SelectDirectory)
                    args << QStringLiteral("-type") << QStringLiteral("d");
                expected = find(args);
            }
            EXPECT_EQ(rowTexts(selector.listBox()), expected);
            // The list is open exactly when something matches; an empty result must leave it
            // closed.
            EXPECT_EQ(selector.listBox()->isVisibleTo(nullptr), !expected.isEmpty());
        }
    }
}

TEST_F(CompletionTest, FileSelectorKeysTakeRowsAndEscapeClosesTheList)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Directory mode leaves Sub and Sub2 as the rows for "S", though Src also holds files that
    // begin with s.
    auto *selector = new FileSelectorComboBox(FileSelectorComboBox::SelectDirectory, &window);
    layout->addWidget(selector);
    auto *empty = new FileSelectorComboBox(FileSelectorComboBox::SelectFile, &window);
    layout->addWidget(empty);
    window.resize(360, 60);
    window.show();
    selector->lineEdit()->setText(root + QStringLiteral("/Src/S"));
    ASSERT_EQ(selector->listBox()->count(), 2); // Sub, Sub2
    // The list is just tall enough for its rows plus the frame on both edges: a frame of 1 and
    // rows of 16 would give 34.
    EXPECT_EQ(selector->listBox()->height(),
              2 * selector->listBox()->frameWidth() + 2 * selector->listBox()->sizeHintForRow(0));
    // Typing takes no row by itself, so the first Down lands on the first row, not the second.
    QTest::keyClick(selector->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Src/Sub"));
    QTest::keyClick(selector->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Src/Sub2"));
    // Wrapping to Sub also shows that a taken path does not filter the list again: with "Sub2" as
    // the new filter, one row would be left and Tab could not reach Sub.
    QTest::keyClick(selector->lineEdit(), Qt::Key_Tab); // wraps
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Src/Sub"));
    QTest::keyClick(selector->lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Src/Sub2"));
    renderToFile(&window, QStringLiteral("file-selector.png"));
    renderToFile(selector->listBox(), QStringLiteral("file-selector-list.png"));
    // Escape closes the list and keeps the path taken last. The address field differs: there it
    // brings the earlier text back.
    QTest::keyClick(selector->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(selector->listBox()->isVisible());
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Src/Sub2"));

    // Stands in for the directory dialog; an empty result means the user cancelled, and the text
    // must stay.
    FileSelectorComboBox::setBrowseDialog([](QWidget *, FileSelectorComboBox::SelectionMode, const QString &) {
        return QString();
    });
    // Called by name through the meta-object, so browse has to remain invokable under this name.
    QMetaObject::invokeMethod(selector, "browse");
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Src/Sub2")); // cancelled
    FileSelectorComboBox::setBrowseDialog([&](QWidget *, FileSelectorComboBox::SelectionMode mode, const QString &start) {
        EXPECT_EQ(mode, FileSelectorComboBox::SelectDirectory);
        EXPECT_EQ(start, root + QStringLiteral("/Src/Sub2"));
        return root + QStringLiteral("/Docs");
    });
    QMetaObject::invokeMethod(selector, "browse");
    // The hook is static and outlives this test, while the lambda refers to the fixture's root, so
    // it is removed before the fixture goes.
    FileSelectorComboBox::setBrowseDialog({});
    EXPECT_EQ(selector->currentText(), root + QStringLiteral("/Docs"));
    // Setting the chosen directory as text must not open the completion list again.
    EXPECT_FALSE(selector->listBox()->isVisible());
}

// file_name of every file element (xmllint), those whose last part contains the filter
// (grep -i on the names), against the rows of the field's solution mode.
TEST_F(CompletionTest, AddressSolutionModeEqualsXmllintAndGrep)
{
    const QString wzp = sourcePath(QStringLiteral("ui/toolkit/tests/data/address.wzp"));
    // Set before a field is made or typed into; from here on haveSolution() is true and text
    // without a separator searches the solution.
    project.solution = wzp;
    const QString xmllint = findTool(QStringLiteral("xmllint"));
    const QString grep = findTool(QStringLiteral("grep"));
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint is missing (scripts/install-deps installs libxml2-utils)";
    ASSERT_FALSE(grep.isEmpty());
    const ToolResult listed = runTool(xmllint, {QStringLiteral("--xpath"), QStringLiteral("//file/@file_name"), wzp});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList fileNames;
    // xmllint prints whole attributes, name and quotes included; the capture keeps the value.
    const QRegularExpression attribute(QStringLiteral("file_name=\"([^\"]*)\""));
    for (auto it = attribute.globalMatch(QString::fromUtf8(listed.out)); it.hasNext();)
        fileNames << it.next().captured(1);
    // Guards the comparisons below: with an empty list of names, every filter would expect nothing
    // and an empty field would pass.
    ASSERT_EQ(fileNames.size(), 15);
    QByteArray names;
    for (const QString &f : std::as_const(fileNames))
        names += QFileInfo(f).fileName().toUtf8() + '\n';

    const QDir base = QFileInfo(wzp).dir();
    for (const char *filter : {"stm32", "GPIO", "c", "Main", "boot", "x", "nothing"}) {
        SCOPED_TRACE(filter);
        // The exit code is not checked because grep returns 1 when no line matches, which is a
        // valid result here. With -F the filter is plain text, not a pattern.
        const ToolResult grepped = runTool(grep, {QStringLiteral("-i"), QStringLiteral("-F"), QLatin1String(filter)}, names);
        const QSet<QString> matchingNames = lines(grepped.out);
        QSet<QString> expected;
        // Goes from matching names back to paths, so files of the same name in different
        // directories are all expected.
        for (const QString &f : std::as_const(fileNames))
            if (matchingNames.contains(QFileInfo(f).fileName()))
                expected.insert(QDir::toNativeSeparators(base.filePath(f)));
        AddressComboBox field;
        field.lineEdit()->setText(QLatin1String(filter));
        EXPECT_EQ(rowTexts(field.listBox()), expected);
        // The first row is current as soon as the text is typed: three matches read "1 of 3".
        EXPECT_EQ(field.lineEdit()->status(), expected.isEmpty() ? QStringLiteral("No matches")
                                                                 : QStringLiteral("1 of %1").arg(expected.size()));
    }
}

TEST_F(CompletionTest, AddressFileSystemModeKeepsTheTypedDirectory)
{
    AddressComboBox field;
    field.resize(300, 24);
    // The field's own setText commits the text, while setText on its line edit acts as typing.
    // Escape further down depends on the difference.
    field.setText(QStringLiteral("committed"));
    field.lineEdit()->setText(root + QStringLiteral("/Src/S"));
    // Entries of Src whose names contain "s", directories and files of known extensions.
    const QSet<QString> expected = find({root + QStringLiteral("/Src"), QStringLiteral("-mindepth"), QStringLiteral("1"),
                                         QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-iname"),
                                         QStringLiteral("*s*"), QStringLiteral("("), QStringLiteral("-type"),
                                         QStringLiteral("d"), QStringLiteral("-o"), QStringLiteral("-name"),
                                         QStringLiteral("*.c"), QStringLiteral("-o"), QStringLiteral("-name"),
                                         QStringLiteral("*.h"), QStringLiteral("-o"), QStringLiteral("-name"),
                                         QStringLiteral("*.s"), QStringLiteral(")")});
    ASSERT_EQ(expected.size(), 5); // Startup.c, spi.c, stm32.h, Sub, Sub2; not system.S or the .map
    EXPECT_EQ(rowTexts(field.listBox()), expected);
    EXPECT_EQ(field.lineEdit()->status(), QStringLiteral("1 of 5"));
    // Read from the list because the order of the rows is not fixed by this test.
    const QString first = field.listBox()->item(0)->text();
    const QString second = field.listBox()->item(1)->text();
    QTest::keyClick(field.lineEdit(), Qt::Key_Up); // on row 0: stays, still copies the path
    EXPECT_EQ(field.text(), first);
    QTest::keyClick(field.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(field.text(), second);
    EXPECT_EQ(field.lineEdit()->status(), QStringLiteral("2 of 5"));
    renderToFile(&field, QStringLiteral("address-field.png"));
    renderToFile(field.listBox(), QStringLiteral("address-field-list.png"));
    // Drops both the typed text and the path taken with Down, and returns to the text committed at
    // the start.
    QTest::keyClick(field.lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(field.listBox()->isVisible());
    EXPECT_EQ(field.text(), QStringLiteral("committed"));

    // A directory typed whole lists all of it; no solution and no separator: nothing.
    field.lineEdit()->setText(root + QStringLiteral("/Src"));
    // Five rows show that the contents of Src are listed. Taken as a filter on the root, "Src"
    // would give three: Src, SRC_old and src.c.
    EXPECT_EQ(field.listBox()->count(), 5);
    field.lineEdit()->setText(QStringLiteral("stm"));
    EXPECT_EQ(field.listBox()->count(), 0);
    EXPECT_EQ(field.lineEdit()->status(), QStringLiteral("No matches"));

    // Return hands the line over exactly as typed. Comparing the whole list also proves that none
    // of the earlier keys ran anything.
    field.lineEdit()->setText(QStringLiteral("2 3 + ."));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(address.ran, QList<QByteArray>{QByteArray("2 3 + .")});
}

TEST_F(CompletionTest, ConfigurationChooserListsActivePublicAndPrivateConfigurations)
{
    ConfigurationComboBox box;
    // Fills the box; the later calls fill it again and show what survives.
    box.setElement(nullptr);
    EXPECT_EQ(itemTexts(box), (QStringList{QStringLiteral("Active: ARM Flash Debug"), QStringLiteral("Public Configurations"),
                                          QStringLiteral("ARM Flash Debug"), QStringLiteral("ARM RAM Release"),
                                          QStringLiteral("Private Configurations"), QStringLiteral("Common"),
                                          QStringLiteral("Hidden Flash")}));
    const auto *model = box.model();
    // Rows 1 and 4 are the two headings. Without flags they are neither enabled nor selectable, so
    // the user cannot choose one as a configuration.
    EXPECT_EQ(model->flags(model->index(1, 0)), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(model->index(4, 0)), Qt::NoItemFlags);
    EXPECT_EQ(box.currentIndex(), 0);
    // For the active entry the result is the bare name, without the "Active: " prefix of the item
    // text.
    EXPECT_EQ(box.configuration(), QStringLiteral("ARM Flash Debug"));
    window.active = QStringLiteral("ARM RAM Release"); // the active entry follows
    EXPECT_EQ(box.configuration(), QStringLiteral("ARM RAM Release"));
    // The value followed the change at once, but the text of row 0 is renewed by a refill.
    box.setElement(nullptr);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Active: ARM RAM Release"));
    EXPECT_EQ(box.currentIndex(), 0);

    box.setCurrentIndex(6);
    box.setElement(nullptr); // a named choice survives a refill
    EXPECT_EQ(box.configuration(), QStringLiteral("Hidden Flash"));
    // A name given as the second argument takes precedence over the choice held so far, here
    // "Hidden Flash".
    box.setElement(nullptr, QStringLiteral("Common"));
    EXPECT_EQ(box.configuration(), QStringLiteral("Common"));
    box.resize(220, box.sizeHint().height());
    renderToFile(&box, QStringLiteral("configuration-chooser.png"));
    QListView list;
    // A view does not own its model. The list is declared after the box and so is destroyed first,
    // while the model still exists.
    list.setModel(box.model());
    list.resize(220, 140);
    renderToFile(&list, QStringLiteral("configuration-chooser-list.png"));
}

TEST_F(CompletionTest, DecoratedItemsAndEmptyBoxStatus)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QList<DecoratedEnumerate> items{{red, QStringLiteral("High")}, {QPixmap(), QStringLiteral("Low")}};
    OmbrelComboBox box;
    // A decoration value cast from 3 adds no items, which leaves the box empty for the status
    // steps that follow.
    box.insertDecoratedItems(items, OmbrelComboBox::Decoration(3));
    EXPECT_EQ(box.count(), 0);
    box.setStatus(QStringLiteral("Nothing"), OmbrelLinearGradient(int(OmbrelLinearGradient::FillBadge)));
    box.setStatus(QStringLiteral("Empty")); // keeps the badge gradient
    // The comparison covers the low byte of the fill; higher bits may differ.
    EXPECT_EQ(box.gradient().fill() & 0xFF, int(OmbrelLinearGradient::FillBadge));
    box.resize(160, 24);
    renderToFile(&box, QStringLiteral("combo-box-empty-status.png"));
    box.insertDecoratedItems(items, OmbrelComboBox::TextOnly);
    EXPECT_EQ(itemTexts(box), (QStringList{QStringLiteral("High"), QStringLiteral("Low")}));
    EXPECT_TRUE(box.itemIcon(0).isNull());
    // Appended after "High" and "Low", hence index 2. The enumerate has a text, but this
    // decoration must leave it out and keep the pixmap.
    box.insertDecoratedItem(items[0], OmbrelComboBox::PixmapOnly);
    EXPECT_EQ(box.itemText(2), QString());
    EXPECT_FALSE(box.itemIcon(2).isNull());
    EXPECT_FALSE(box.mouseOverArrow());
}

} // namespace
