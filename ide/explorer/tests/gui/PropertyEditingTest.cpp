// The property editor offscreen: the list view's fills and in-place refresh, the rows' texts,
// order, painting and storing (with the public-configuration question), the project property
// commands, the properties window, the editor dialogs, the acceptors, the page dialog, the
// options dialog over the whole settings catalogue, the colour-scheme page and the quick view.
#include "PropertyEditingSupport.h"

#include "ui/docking/docking/DockWindowRoster.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "ide/explorer/ProjectPropertyOperations.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/EnvironmentOptionsDialog.h"
#include "ide/explorer/gui/PageDialog.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

using namespace dravo::test;

namespace {

// Reads the top level in the order shown, so a test that compares the result checks the order as
// well as the texts. In a grouped fill these are the headings; where rows were added without a
// heading, the rows themselves appear here.
QStringList topTexts(QTreeWidget *view)
{
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts << view->topLevelItem(i)->text(0);
    return texts;
}

// Walks the whole tree depth first. fromItem() gives null for an item that is not a property row,
// which is how the headings drop out and only the rows' names remain, in display order.
QStringList rowTexts(QTreeWidget *view)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (auto *row = PropertyListViewItem::fromItem(*it))
            texts << row->text(0);
    return texts;
}

// Finds a row by the name shown in column 0, the class's description. The first match wins and
// null means no such row, so a caller must check the result unless the fill guarantees the row.
PropertyListViewItem *rowNamed(QTreeWidget *view, const QString &name)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (auto *row = PropertyListViewItem::fromItem(*it); row && row->text(0) == name)
            return row;
    return nullptr;
}

// Finds a row by the save name of its class instead of the shown name. The project tests use it
// because they address settings by save name, and after a refresh it is the way to get a current
// row pointer again.
PropertyListViewItem *rowSaved(QTreeWidget *view, const QString &saveName)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (auto *row = PropertyListViewItem::fromItem(*it);
            row && row->propertyValue()->propertyClass()->saveName() == saveName)
            return row;
    return nullptr;
}

// Records what reached the owner.
class RecordingOperations : public PropertyOperations
{
public:
    // The same operations are offered whatever the value. An empty list stands for an owner that
    // has nothing to offer.
    QStringList operations(PropertyValue *) const override { return texts; }
    void doOperation(PropertyValue *, const QString &operation) override { log << QStringLiteral("do ") + operation; }
    // Logs the text the value has at the time of the call, so the order of entries in the log
    // shows whether the operation ran before the notification.
    void valueChanged(PropertyValue *value) override { log << QStringLiteral("changed ") + value->toString(); }
    QStringList texts;
    QStringList log;
};

// The view's cell of a row painted alone, as the delegate would.
QImage paintCell(PropertyListViewItem *row, int column, int width = 200)
{
    // The image is exactly as high as the row, so its last pixel line is the row's bottom line.
    // The row must already be in a view, because its palette is taken from there.
    QImage image(width, row->height(), QImage::Format_RGB32);
    // Magenta is a colour the tests do not expect in a cell: any part the row leaves unpainted
    // fails a comparison with the base or the grid colour instead of matching by chance.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    row->paintCell(&painter, row->treeWidget()->palette(), column, width, Qt::AlignLeft);
    return image;
}

// How many pixels of the image are within `tolerance` of the colour.
int countNear(const QImage &image, const QColor &colour, int tolerance = 24)
{
    // The tolerance applies to each channel on its own, which lets smoothed glyph edges count.
    // With black and a tolerance of 20, (20, 20, 20) counts and (21, 0, 0) does not.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

using PropertyListViewTest = PropertyFixture;

// The last two arguments of the grouped fill are a page and a filter text, and an empty string
// switches either one off. The flat fill takes only the filter.
TEST_F(PropertyListViewTest, GroupedAndFlatFillsWithFilter)
{
    PropertyValueList list;
    // Alpha has no group, so its heading is the fallback "(Miscellaneous)". The search word later
    // used occurs only in Beta's value, so a hit proves that values are searched and not just
    // names.
    list << value(cls("alpha", PropertyClass::String, QString(), "Alpha"), "one")
         << value(cls("beta", PropertyClass::String, "Build", "Beta"), "Findme")
         << value(cls("gamma", PropertyClass::Boolean, "Build", "Gamma"), "Yes");
    PropertyListView view(nullptr, "view");
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    EXPECT_EQ(topTexts(&view), (QStringList{"(Miscellaneous)", "Build"}));
    EXPECT_EQ(rowTexts(&view), (QStringList{"Alpha", "Beta", "Gamma"}));
    // The first row under the first heading is current.
    EXPECT_EQ(view.currentItem(), view.topLevelItem(0)->child(0));

    // Case is ignored; a value's text matches as well as its description.
    view.setGroupedProperties(&list, nullptr, QString(), QStringLiteral("FINDME"));
    EXPECT_EQ(rowTexts(&view), QStringList{"Beta"});
    // None of the values is on this page, so neither rows nor headings remain and there is nothing
    // to make current. The current item must then be null and not a leftover of the previous fill.
    view.setGroupedProperties(&list, nullptr, QStringLiteral("Other page"), QString());
    EXPECT_TRUE(rowTexts(&view).isEmpty());
    EXPECT_EQ(view.currentItem(), nullptr);

    // Values that are not project values go under "(Information)".
    view.setFlatProperties(&list, nullptr, QString());
    EXPECT_EQ(topTexts(&view), QStringList{"(Information)"});
    EXPECT_FALSE(view.grouped());
}

// Covers the three headings of the flat fill, then what a refresh does to rows whose class stays,
// disappears or is new. Rows are matched by property class, not by value object.
TEST_F(PropertyListViewTest, FlatFillSplitsProjectValuesAndRefreshUpdatesInPlace)
{
    makeSolution();
    projectSystem->setProperty(project, QStringLiteral("gcc_optimization_level"), QStringLiteral("Common"),
                               QStringLiteral("Level 1"), false);
    // The caller owns the returned list. It is declared before the view, so it is destroyed after
    // it and the rows do not outlive the values they point to.
    std::unique_ptr<PropertyValueList> list(projectSystem->settingsFor(project, QStringLiteral("Common")));
    ASSERT_TRUE(list);
    PropertyValueList &mixed = *list;
    mixed << value(cls("info", PropertyClass::String, QString(), "Info"), "x");
    PropertyListView view(nullptr, "view");
    view.setFlatProperties(&mixed, nullptr, QString());
    view.sortByColumn(0, Qt::AscendingOrder);
    // The headings keep an order of their own even though the view was just sorted by name:
    // alphabetically "Default Options" would come before "Overridden Options".
    EXPECT_EQ(topTexts(&view), (QStringList{"Overridden Options", "Default Options", "(Information)"}));
    QStringList overridden;
    for (int i = 0; i < view.topLevelItem(0)->childCount(); ++i)
        overridden << view.topLevelItem(0)->child(i)->text(0);
    EXPECT_TRUE(overridden.contains(QStringLiteral("Optimization Level"))) << overridden.join(", ").toStdString();
    EXPECT_FALSE(overridden.contains(QStringLiteral("Entry Point")));

    // A list without a class deletes its row; a new class gets a row at the top level.
    PropertyListView grouped(nullptr, "grouped");
    PropertyValueList small;
    PropertyValue *a = value(cls("a", PropertyClass::String, "G1", "A"), "1");
    PropertyValue *b = value(cls("b", PropertyClass::String, "G2", "B"), "2");
    small << a << b;
    grouped.setGroupedProperties(&small, nullptr, QString(), QString());
    PropertyListViewItem *rowA = grouped.rowOf(a->propertyClass());
    // The new list keeps the class of A with another value object, leaves out B and adds C. That
    // covers all three outcomes of a refresh in one call.
    PropertyValueList fresh;
    PropertyValue *a2 = value(a->propertyClass(), "changed");
    PropertyValue *c = value(cls("c", PropertyClass::String, "G3", "C"), "3");
    fresh << a2 << c;
    grouped.refresh(&fresh, false, nullptr);
    // The row object itself must survive and only change its value pointer. Replacing the row
    // would lose whatever the view ties to the item, such as the selection. Once B's row goes, its
    // empty heading G2 goes with it.
    EXPECT_EQ(grouped.rowOf(a->propertyClass()), rowA);
    EXPECT_EQ(rowA->propertyValue(), a2);
    EXPECT_EQ(grouped.rowOf(b->propertyClass()), nullptr);
    EXPECT_EQ(topTexts(&grouped), (QStringList{"G1", "G3"}));

    // The flat view is refreshed with a list it has never shown. In this view C's row gets no
    // heading, whereas the grouped view above put it under G3.
    view.refresh(&fresh, false, nullptr);
    ASSERT_TRUE(view.rowOf(c->propertyClass()));
    // The row is a QObject as well as a tree item, and both have a parent(). The qualified call
    // asks for the tree parent, which is null for an item at the top level.
    EXPECT_EQ(view.rowOf(c->propertyClass())->QTreeWidgetItem::parent(), nullptr);
}

// The menu needs both a property row and an owner that offers operations. The injected chooser
// stands in for the popup: it receives the offered texts and returns the index of the chosen one.
TEST_F(PropertyListViewTest, ContextMenuOnlyForPropertyRowsWithOperations)
{
    PropertyValueList list;
    list << value(cls("a", PropertyClass::String, "G", "A"), "1");
    PropertyListView view(nullptr, "view");
    RecordingOperations ops;
    ops.texts = {QStringLiteral("&First"), QStringLiteral("&Second")};
    QStringList offered;
    // The chooser is static and captures a local by reference, so it has to be reset before this
    // test returns. Until then an empty `offered` shows that no menu was raised.
    PropertyListView::setMenuChooser([&](const QStringList &texts) {
        offered = texts;
        return 1;
    });
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    view.runContextMenu(view.topLevelItem(0)->child(0), QPoint());
    EXPECT_TRUE(offered.isEmpty()) << "no operations, no menu";
    view.setGroupedProperties(&list, &ops, QString(), QString());
    view.runContextMenu(view.topLevelItem(0), QPoint());
    EXPECT_TRUE(offered.isEmpty()) << "a heading has no menu";
    view.runContextMenu(view.topLevelItem(0)->child(0), QPoint());
    EXPECT_EQ(offered, ops.texts);
    // Index 1 picks "&Second", and the text reaches the owner with its ampersand. The owner is
    // then told that the value changed, after the operation; the text is still "1" because this
    // owner alters nothing.
    EXPECT_EQ(ops.log, (QStringList{"do &Second", "changed 1"}));
    PropertyListView::setMenuChooser({});
}

// Follows a heading through its life: how it is drawn, that a name is used for one heading only,
// how a press near the left edge closes it, and what clearing the view through its base class
// leaves behind.
TEST_F(PropertyListViewTest, HeadingsRenditionsPressAndBaseClear)
{
    PropertyValueList list;
    list << value(cls("a", PropertyClass::String, "G", "A"), "1") << value(cls("b", PropertyClass::String, "G", "B"), "2");
    PropertyListView view(nullptr, "view");
    view.resize(300, 200);
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    EXPECT_EQ(OmbrelListViewItem::fromItem(view.topLevelItem(0))->rendition(), OmbrelListViewItem::FlatHeader);
    // The compact setting is read when a heading is made: the first heading was made as a flat
    // header, and one made after this call is a banner.
    view.setCompactView(false);
    EXPECT_EQ(view.makeGroup(QStringLiteral("New"))->rendition(), OmbrelListViewItem::Banner);
    // Asking for a group that already exists returns its heading, so repeated calls with one name
    // cannot produce two headings.
    EXPECT_EQ(view.makeGroup(QStringLiteral("G")), OmbrelListViewItem::fromItem(view.topLevelItem(0)));
    view.show();
    // The view has to be shown and laid out before visualItemRect() gives a rectangle that a mouse
    // press can be aimed at.
    QApplication::processEvents();
    QTreeWidgetItem *heading = view.topLevelItem(0);
    ASSERT_TRUE(heading->isExpanded());
    const QRect rect = view.visualItemRect(heading);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, rect.center().y()));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(10, rect.center().y()));
    EXPECT_FALSE(heading->isExpanded()) << "a press in the first 20 pixels closes the heading";
    // The heading was closed just above, so this also shows that a row can be made current by name
    // while its heading is collapsed.
    view.setCurrentProperty(QStringLiteral("B"));
    ASSERT_TRUE(view.currentItem());
    EXPECT_EQ(view.currentItem()->text(0), QStringLiteral("B"));
    // The base clear empties the rows by class too, so a refresh makes new rows.
    view.OmbrelListView::clear();
    // Rows are found by class through a lookup kept beside the tree. If the base clear emptied
    // only the tree, the next refresh would find deleted rows there and try to update them.
    EXPECT_EQ(view.rowOf(list.first()->propertyClass()), nullptr);
    view.refresh(&list, false, nullptr);
    EXPECT_EQ(rowTexts(&view), (QStringList{"A", "B"}));
}

// Checks the text a value is shown with for each kind of class, then that column 0 cannot be
// overwritten and that rows compare by name.
TEST_F(PropertyListViewTest, RowTextsAndOrder)
{
    PropertyClass *integer = cls("n", PropertyClass::Integer);
    integer->setSuffix(QStringLiteral("ms"));
    PropertyClass *special = cls("s", PropertyClass::IntegerRange);
    special->setSpecialValueText(QStringLiteral("Auto"));
    PropertyClass *font = cls("f", PropertyClass::Font);
    QFont bi(QStringLiteral("Sans"), 10);
    bi.setBold(true);
    bi.setItalic(true);
    QFont italic(QStringLiteral("Mono"), 9);
    italic.setItalic(true);
    struct Case {
        PropertyValue *value;
        QString expected;
    };
    // The expected texts fix the display rules: 12345 is grouped to "12,345" while the negative
    // number stays ungrouped, a suffix follows after a space, the special text replaces 0 but not
    // 7, and a font is given as family, size and styles.
    const Case cases[] = {
        {value(integer, "12345"), "12,345 ms"},
        {value(integer, "-1234567"), "-1234567 ms"},
        {value(special, "0"), "Auto"},
        {value(special, "7"), "7"},
        {value(font, bi.toString()), "Sans, 10pt, Bold Italic"},
        {value(font, italic.toString()), "Mono, 9pt, Italic"},
        {value(cls("t", PropertyClass::String), ""), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PropertyListViewItem::valueText(c.value), c.expected) << c.expected.toStdString();

    PropertyListView view(nullptr, "view");
    PropertyValueList list;
    list << value(cls("z", PropertyClass::String, "G", "Zed"), "1") << value(cls("a", PropertyClass::String, "G", "Ay"), "2");
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    auto *row = rowNamed(&view, QStringLiteral("Zed"));
    ASSERT_TRUE(row);
    // Catches the warning that the refused write produces, so that its exact wording can be
    // compared.
    WarningCapture warnings;
    row->setText(0, QStringLiteral("x"));
    EXPECT_EQ(warnings.take(), QStringList{"Can't set text of column 0 in PropertyListViewItem::setText()"});
    EXPECT_EQ(row->text(0), QStringLiteral("Zed"));
    EXPECT_EQ(row->rtti(), 4096);
    // Zed holds "1" and Ay holds "2", so comparing column 1 by value would put Zed first. The
    // positive result shows that the names decide, even for the value column.
    EXPECT_GT(row->compare(rowNamed(&view, QStringLiteral("Ay")), 1, true), 0);
}

// Checks the order of the ungrouped list by walking the rows once and asserting that neither the
// band nor the name within a band ever goes backwards.
TEST_F(PropertyListViewTest, AlphabeticOrderPutsOverriddenProjectRowsBeforeDefaults)
{
    makeSolution();
    projectSystem->setProperty(project, QStringLiteral("gcc_optimization_level"), QStringLiteral("Common"),
                               QStringLiteral("Level 1"), false);
    std::unique_ptr<PropertyValueList> list(projectSystem->settingsFor(project, QStringLiteral("Common")));
    PropertyValueList &mixed = *list;
    // Last by name but not a project value, so it must come out first. That separates ordering by
    // band from plain ordering by name.
    mixed << value(cls("zz", PropertyClass::String, QString(), "Zz plain"), "x");
    PropertyListView view(nullptr, "view");
    view.refresh(&mixed, false, nullptr); // flat, at the top level
    view.sortByColumn(1, Qt::AscendingOrder);
    ASSERT_GT(view.topLevelItemCount(), 3);
    // Bands: values that are not project values, overridden project values, default ones;
    // each band by name.
    int previousBand = 0;
    QString previousName;
    QStringList bandOne;
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        auto *row = PropertyListViewItem::fromItem(view.topLevelItem(i));
        ASSERT_TRUE(row);
        auto *pv = dynamic_cast<ProjectPropertyValue *>(row->propertyValue());
        // Band 0 is a value that is not a project value, 1 a project value that differs from its
        // default, 2 a project value at its default. The cast gives null for plain values, so it
        // must be tested before nonDefault().
        const int band = !pv ? 0 : pv->nonDefault() ? 1 : 2;
        ASSERT_GE(band, previousBand) << row->text(0).toStdString();
        // Names are compared only inside one band, since each new band starts again at the
        // beginning of the alphabet. The first row has no predecessor to compare with.
        if (band == previousBand && i > 0) {
            EXPECT_LE(previousName.compare(row->text(0), Qt::CaseInsensitive), 0) << row->text(0).toStdString();
        }
        if (band == 1)
            bandOne << row->text(0);
        previousBand = band;
        previousName = row->text(0);
    }
    EXPECT_TRUE(bandOne.contains(QStringLiteral("Optimization Level")));
    // The last row must be a default one. Without this the loop would also pass on a list that
    // never reached the third band.
    EXPECT_EQ(previousBand, 2);
}

// Paints single cells into an image and judges them by counting colours, which does not depend on
// the exact shape of the glyphs.
TEST_F(PropertyListViewTest, PaintingFollowsTheValue)
{
    PropertyListView view(nullptr, "view");
    view.resize(400, 300);
    PropertyValueList list;
    PropertyValue *empty = value(cls("e", PropertyClass::String, "G", "Empty"), "");
    // A run of wide letters gives plenty of text pixels, so the thresholds below hold without
    // knowing the font. The read-only row uses the same text, which leaves the colour as the only
    // difference.
    PropertyValue *editable = value(cls("w", PropertyClass::String, "G", "Writable"), "MMMMMMMM");
    PropertyValue *readOnly = value(cls("r", PropertyClass::String, "G", "Fixed"), "MMMMMMMM");
    readOnly->setReadOnly(true);
    list << empty << editable << readOnly;
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    // The fill makes its first row current. Without a current row, all three cells are painted in
    // their ordinary colours.
    view.setCurrentItem(nullptr);
    view.show();
    QApplication::processEvents();
    const QPalette palette = view.palette();
    const QColor mid = palette.color(QPalette::Mid);

    // A value without text is shown as the word None. The cell must therefore hold pixels in the
    // mid colour and none near black.
    const QImage emptyCell = paintCell(rowNamed(&view, "Empty"), 1);
    EXPECT_GT(countNear(emptyCell, mid, 30), 4) << "None is drawn in the mid colour";
    EXPECT_EQ(countNear(emptyCell, Qt::black, 20), 0);
    const QImage editableCell = paintCell(rowNamed(&view, "Writable"), 1);
    EXPECT_GT(countNear(editableCell, Qt::black, 20), 10) << "an editable value is black";
    const QImage fixedCell = paintCell(rowNamed(&view, "Fixed"), 1);
    EXPECT_EQ(countNear(fixedCell, Qt::black, 20), 0) << "a read-only value is not black";
    EXPECT_GT(countNear(fixedCell, mid, 30), 10);
    // The grid: the bottom line in (240, 240, 240), and the left edge of column 1.
    const int h = fixedCell.height();
    // The cell is 200 pixels wide, and x = 150 on the last pixel line is used to sample the bottom
    // grid line. The next check takes x = 0 at half the height for the vertical line.
    EXPECT_EQ(fixedCell.pixelColor(150, h - 1), QColor(240, 240, 240));
    EXPECT_EQ(fixedCell.pixelColor(0, h / 2), QColor(240, 240, 240));
    // Other rows are filled with the base colour.
    EXPECT_EQ(fixedCell.pixelColor(190, 1), palette.color(QPalette::Base));
}

// Storing into a public configuration asks first. A No stores nothing and is not remembered, while
// a Yes is remembered by the row, so later edits of the same row go through without a question.
TEST_F(PropertyListViewTest, PublicConfigurationIsConfirmedOncePerRow)
{
    makeSolution();
    int asked = 0;
    int answer = OmbrelDialog::No;
    QString text;
    // Replaces the message box, so nothing blocks. The answer is captured by reference, which lets
    // each step of the loop change the reply without installing a new handler.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        ++asked;
        text = r.informativeText;
        EXPECT_EQ(r.text, QStringLiteral("Setting property in public configuration"));
        return answer;
    });
    PropertyClass *level = BuildSystem::findPropertyClass(QStringLiteral("gcc_optimization_level"));
    ASSERT_TRUE(level && level->perConfiguration());
    // Calls the row's slot by name. The connection is direct, so the question and the storing have
    // both finished when the call returns and the counters can be read at once.
    const auto store = [](PropertyListViewItem *row, const QString &t) {
        QMetaObject::invokeMethod(row, "setValue", Qt::DirectConnection, Q_ARG(QString, t));
    };
    struct Case {
        const char *configuration;
        bool asks;
    };
    // "Private" is hidden; "Release" gets a configuration child of its own first.
    const Case cases[] = {{"Debug", true}, {"Common", false}, {"Private", false}, {"Release", false}};
    projectSystem->setProperty(project, QStringLiteral("gcc_entry_point"), QStringLiteral("Release"), QStringLiteral("x"), false);
    projectSystem->createConfiguration(project, QStringLiteral("Release"));
    // Each configuration gets a fresh list and view, and with them fresh rows. A Yes given for one
    // row therefore cannot silence the question in the next round.
    for (const Case &c : cases) {
        const QString configuration = QString::fromLatin1(c.configuration);
        std::unique_ptr<PropertyValueList> list(projectSystem->settingsFor(project, configuration));
        ASSERT_TRUE(list);
        PropertyListView view(nullptr, "view");
        view.setGroupedProperties(list.get(), nullptr, QString(), QString());
        PropertyListViewItem *row = rowSaved(&view, QStringLiteral("gcc_optimization_level"));
        ASSERT_TRUE(row) << c.configuration;
        asked = 0;
        answer = OmbrelDialog::No;
        store(row, QStringLiteral("Level 3"));
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.configuration;
        if (c.asks) {
            EXPECT_TRUE(text.contains(QStringLiteral("<b>Debug</b> which is a public configuration"))) << text.toStdString();
            EXPECT_EQ(projectSystem->settingFor(project, level, configuration), QStringLiteral("None")) << "No stores nothing";
            answer = OmbrelDialog::Yes;
            store(row, QStringLiteral("Level 3"));
            store(row, QStringLiteral("Level 2"));
            // The counter includes the refused attempt: 1 for the No, 2 for the Yes, and the third
            // store leaves it at 2.
            EXPECT_EQ(asked, 2) << "asked once more, then not again for this row";
        }
        // Where the question is asked, the last text stored is Level 2. The other configurations
        // were written once, by the first store, and keep Level 3.
        EXPECT_EQ(projectSystem->settingFor(project, level, configuration), c.asks ? QStringLiteral("Level 2") : QStringLiteral("Level 3"))
            << c.configuration;
        view.clear();
    }
}

// Follows one edit all the way: from the drop-down in the properties window to the project, the
// saved file and the compiler's arguments, and then back to the inherited value through the
// context menu.
TEST_F(PropertyListViewTest, ProjectPropertyEditedInTheWindowReachesFileAndCompileCommand)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    makeSolution();
    // Debug counts as a public configuration, so the edit below raises the question. Answering Yes
    // lets the value through.
    OmbrelMessageBox::setHandler([](const OmbrelMessageBox::Request &) { return int(OmbrelDialog::Yes); });
    PropertiesWindow props(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                           QStringLiteral("PropertiesWindow"));
    ProjectPropertyOperations ops;
    props.bindProjectWindow(window.get(), &ops);
    QStringList rebuilt;
    // The callback is copied after the window has been bound and is called from the replacement.
    // The test can then count notifications while the reaction that was bound still takes place.
    const auto bound = ops.propertiesChanged;
    ops.propertiesChanged = [&](ProjectElement *e) {
        rebuilt << e->getName();
        bound(e);
    };
    ProjectItem *node = window->findNode(project);
    ASSERT_TRUE(node);
    props.setProjectProperties(node, QStringLiteral("Debug"), QString(), &ops);
    EXPECT_EQ(props.owner(), PropertiesWindow::projectSettingsKey());
    EXPECT_FALSE(props.configurationSelector()->isHidden());
    PropertyListViewItem *row = rowSaved(props.listView(), QStringLiteral("gcc_optimization_level"));
    ASSERT_TRUE(row);
    // The row is made current before it is edited, as it would be when a user opens its editor.
    props.listView()->setCurrentItem(row);
    // The drop-down's choice.
    {
        // The offscreen platform cannot raise or grab for the popup list.
        WarningCapture popupWarnings;
        row->editProperty();
    }
    ASSERT_TRUE(row->listBox());
    // Index 2 is the entry "Level 2", as the saved attribute shows further down. The setValue call
    // without an argument then takes its text from the list box.
    row->listBox()->setCurrentRow(2);
    QMetaObject::invokeMethod(row, "setValue", Qt::DirectConnection);
    // The one edit must cause exactly one notification, for the project p. A second entry would
    // mean that the dependent state was rebuilt twice.
    EXPECT_EQ(rebuilt, QStringList{"p"});
    ASSERT_TRUE(projectSystem->saveProjectFile(solution, solutionPath()));
    // Reads the attribute with an outside XML parser, so the check does not lean on the project
    // code that wrote it. XPath's string() yields an empty text for an absent attribute, so it is
    // the comparison of the output that proves the value was saved.
    const ToolResult r = runTool("xmllint", {"--xpath", "string(//project[@Name='p']/configuration[@Name='Debug']/@gcc_optimization_level)",
                                             solutionPath()});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out.trimmed(), QByteArray("Level 2"));

    // The next build's compile command carries the level.
    WordsRecorder builder;
    // The source file and the output directory are created on disk before the command is
    // requested. The builder records commands, so the arguments can be inspected here.
    const QString dir = scratch.filePath(QStringLiteral("S/p"));
    writeFile(dir + "/src/main.c", "int main(void) { return 0; }\n");
    QDir(dir).mkpath(QStringLiteral("Debug"));
    rules->createCommandFor(file, QStringLiteral("Debug"), StandardBuildSystem::BuildAction::CompileC,
                            QStringLiteral("Debug/main.o"), dir + "/Debug/main.o", {QStringLiteral("src/main.c")}, &builder,
                            false, false, true);
    // Stops here if no command was produced, because first() on an empty list is not allowed. The
    // recorded errors are printed to tell why.
    ASSERT_FALSE(builder.commands.isEmpty()) << builder.errors.join('\n').toStdString();
    EXPECT_TRUE(builder.commands.first().contains(QStringLiteral("-O2"))) << builder.commands.first().join(' ').toStdString();

    // Back to the inherited value: the row shows it at once and the file loses the attribute.
    EXPECT_EQ(ops.operations(row->propertyValue()), QStringList{ProjectPropertyOperations::useInheritedText()});
    // Looks the operation up by its text, so the test does not depend on its position in the menu.
    // indexOf() gives -1 if it was not offered.
    PropertyListView::setMenuChooser([](const QStringList &texts) { return int(texts.indexOf(ProjectPropertyOperations::useInheritedText())); });
    props.listView()->runContextMenu(row, QPoint());
    PropertyListView::setMenuChooser({});
    // The row is looked up again because the change refreshes the window, and a pointer from
    // before it need not be the row now shown.
    row = rowSaved(props.listView(), QStringLiteral("gcc_optimization_level"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->propertyValue()->toString(), QStringLiteral("None"));
    ASSERT_TRUE(projectSystem->saveProjectFile(solution, solutionPath()));
    // Counts the attribute anywhere in the file, so it must have been removed and not written as
    // an explicit "None".
    const ToolResult after = runTool("xmllint", {"--xpath", "count(//@gcc_optimization_level)", solutionPath()});
    EXPECT_EQ(after.out.trimmed(), QByteArray("0"));
}

// Which operations are offered depends on two things: a file class can be opened, and a value set
// on the element itself can be returned to the inherited one. A null value offers nothing.
TEST_F(PropertyListViewTest, ProjectOperationsOfferedAndOpenPaths)
{
    makeSolution();
    PropertyClass *fileClass = cls("linker_script", PropertyClass::FileName);
    PropertyClass *textClass = cls("note", PropertyClass::String);
    ProjectPropertyValue inheritedFile(fileClass, QStringLiteral("Common"), project);
    ProjectPropertyValue localText(textClass, QStringLiteral("Common"), project);
    localText.setValue(QStringLiteral("here"));
    ProjectPropertyOperations ops;
    EXPECT_EQ(ops.operations(&inheritedFile), QStringList{ProjectPropertyOperations::openText()});
    EXPECT_EQ(ops.operations(&localText), QStringList{ProjectPropertyOperations::useInheritedText()});
    EXPECT_TRUE(ops.operations(nullptr).isEmpty());

    QString opened;
    ops.openFile = [&](const QString &path) { opened = path; };
    // A relative name is resolved against the project's directory, so "map.xml" opens S/p/map.xml.
    // The second value reaches the same directory through the $(ProjectDir) macro. Both sides are
    // cleaned so that equivalent spellings of a path compare equal.
    inheritedFile.setValue(QStringLiteral("map.xml"));
    ops.doOperation(&inheritedFile, ProjectPropertyOperations::openText());
    EXPECT_EQ(QDir::cleanPath(opened), QDir::cleanPath(scratch.filePath(QStringLiteral("S/p/map.xml"))));
    inheritedFile.setValue(QStringLiteral("$(ProjectDir)/sub/map.xml"));
    ops.doOperation(&inheritedFile, ProjectPropertyOperations::openText());
    EXPECT_EQ(QDir::cleanPath(opened), QDir::cleanPath(scratch.filePath(QStringLiteral("S/p/sub/map.xml"))));
}

using PropertiesWindowTest = PropertyFixture;

// The window remembers who supplied its properties under a key. The key decides whether filter and
// selection survive a new fill and whether a request to clear is obeyed.
TEST_F(PropertiesWindowTest, OwnersFilterModesAndTransientLists)
{
    // The owner's list outlives the window that shows it, as the owners' lists do.
    PropertyValueList kept;
    PropertiesWindow props(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                           QStringLiteral("PropertiesWindow"));
    kept << value(cls("a", PropertyClass::String, "G", "Alpha"), "1") << value(cls("b", PropertyClass::String, "G", "Beta"), "2");
    props.setProperties(QStringLiteral("target-properties"), nullptr, QStringLiteral("Target"), &kept, false, nullptr);
    EXPECT_TRUE(props.configurationSelector()->isHidden());
    EXPECT_EQ(props.listView()->headerItem()->text(0), QStringLiteral("Target"));
    props.listView()->setCurrentItem(rowNamed(props.listView(), "Beta"));
    {
        // With the signals blocked, typing does not filter the list at once. The text is simply
        // there when the same owner fills the window again, which is the case under test.
        const QSignalBlocker block(props.searchBox()->lineEdit());
        props.searchBox()->lineEdit()->setText(QStringLiteral("a"));
    }
    // The same owner keeps the filter and the selection (by save name).
    props.setProperties(QStringLiteral("target-properties"), nullptr, QStringLiteral("Target"), &kept, false, nullptr);
    EXPECT_EQ(props.searchBox()->lineEdit()->text(), QStringLiteral("a"));
    ASSERT_TRUE(PropertyListViewItem::fromItem(props.listView()->currentItem()));
    EXPECT_EQ(props.listView()->currentItem()->text(0), QStringLiteral("Beta"));

    // Another owner clears the filter; a transient list is deleted when replaced or cleared.
    auto *transient = new PropertyValueList(true);
    bool deleted = false;
    // A value that reports its own destruction through a flag outside it. It is transient, so it
    // goes when its list is deleted, and the flag thereby shows when the window released the list.
    struct Watch : PropertyValue {
        explicit Watch(PropertyClass *c, bool *flag) : PropertyValue(c), m_flag(flag) { setTransient(true); }
        ~Watch() override { *m_flag = true; }
        void setPropertyValue(const QString &) override {}
        QString propertyValue() const override { return {}; }
        bool *m_flag;
    };
    transient->append(new Watch(cls("w", PropertyClass::String), &deleted));
    props.setProperties(QStringLiteral("breakpoint-properties"), nullptr, QStringLiteral("B"), transient, false, nullptr);
    EXPECT_TRUE(props.searchBox()->lineEdit()->text().isEmpty());
    // The key no longer matches the owner, so this must do nothing. It is what lets an owner clear
    // its properties late without wiping those of its successor.
    props.clearProperties(QStringLiteral("target-properties"));
    EXPECT_FALSE(deleted) << "another owner's clear changes nothing";
    EXPECT_EQ(props.owner(), QStringLiteral("breakpoint-properties"));
    props.clearProperties(QStringLiteral("breakpoint-properties"));
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(props.owner().isNull());

    // Header sections switch the modes, and the buttons and the setting follow.
    props.setProperties(QStringLiteral("target-properties"), nullptr, QStringLiteral("Target"), &kept, false, nullptr);
    // The slot is called directly, which keeps header geometry out of this test. Section 1 selects
    // the alphabetic mode and section 0 the grouped one; the buttons, the stored setting and the
    // list must agree each time.
    QMetaObject::invokeMethod(&props, "headerClicked", Q_ARG(int, 1));
    EXPECT_TRUE(props.alphabeticButton()->isChecked());
    EXPECT_FALSE(props.groupedButton()->isChecked());
    EXPECT_EQ(settings->propertiesDisplayed->toString(), QStringLiteral("Alphabetically"));
    EXPECT_FALSE(props.listView()->grouped());
    QMetaObject::invokeMethod(&props, "headerClicked", Q_ARG(int, 0));
    EXPECT_TRUE(props.groupedButton()->isChecked());
    EXPECT_EQ(settings->propertiesDisplayed->toString(), QStringLiteral("Categorically"));

    // The pane's setting decides the next window's pane and mode.
    props.detailsButton()->setChecked(false);
    EXPECT_FALSE(settings->propertyViewDetails->toBool());
    // Leaves the stored mode at alphabetic, so that the new window below has two values to pick up
    // that differ from what was set before: no details pane and no groups.
    QMetaObject::invokeMethod(&props, "headerClicked", Q_ARG(int, 1));
    PropertiesWindow next(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                          QStringLiteral("PropertiesWindow2"));
    EXPECT_FALSE(next.detailsButton()->isChecked());
    // isHidden() is used because the window is never shown. It reports the pane's own state,
    // whereas isVisible() would be false for every child here.
    EXPECT_TRUE(next.detailsPane()->isHidden());
    EXPECT_TRUE(next.alphabeticButton()->isChecked());
}

// Element names come from project files and end up in rich text. A name that looks like a tag must
// therefore be shown literally and not interpreted.
TEST_F(PropertiesWindowTest, DescriptionEscapesNamesFromFiles)
{
    makeSolution();
    // The value is set on the solution, and the project gets none of its own. That makes the
    // project's value an inherited one, and the description then names the solution.
    projectSystem->setProperty(solution, QStringLiteral("gcc_optimization_level"), QStringLiteral("Debug"),
                               QStringLiteral("Level 3"), false);
    solution->setName(QStringLiteral("<img src=x>S"));
    ProjectPropertyValue inherited(BuildSystem::findPropertyClass(QStringLiteral("gcc_optimization_level")), QStringLiteral("Debug"),
                                   project);
    inherited.setTransient(false); // on the stack, not the list's
    PropertyListView view(nullptr, "view");
    PropertyValueList list;
    list << &inherited;
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    const QString html = PropertiesWindow::describe(rowSaved(&view, QStringLiteral("gcc_optimization_level")));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p>Specifies the optimization level to use.")));
    EXPECT_TRUE(html.contains(QStringLiteral("Inherited from <b>&lt;img src=x&gt;S</b> in configuration <b>Debug</b>.")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("Property saved as <b>gcc_optimization_level</b>.</p>")));
    // This text is plain, not HTML, so the name appears in it unescaped. The escaping belongs to
    // the step that builds the HTML description.
    EXPECT_EQ(PropertyListViewItem::inheritedFrom(&inherited), QStringLiteral("From <img src=x>S > Debug"));
    EXPECT_EQ(PropertiesWindow::describe(view.topLevelItem(0)), QStringLiteral("<p>(No Property)</p>"));
    // The list is declared after the view and is therefore destroyed first. Clearing here removes
    // the rows while the values they refer to still exist.
    view.clear();
}

// Filling from a project node is keyed on node and configuration: the same pair keeps the list and
// only moves the selection, a different configuration brings a new list.
TEST_F(PropertiesWindowTest, ProjectNodesAndTheConfigurationSelector)
{
    makeSolution();
    PropertiesWindow props(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                           QStringLiteral("PropertiesWindow"));
    ProjectItem *node = window->findNode(project);
    // An empty configuration name stands for Common.
    props.setProjectProperties(node, QString(), QString(), nullptr);
    EXPECT_EQ(props.configuration(), QStringLiteral("Common"));
    EXPECT_EQ(props.listView()->headerItem()->text(0), node->text(0) + QStringLiteral(" Properties"));
    // Kept only to compare addresses. After the switch to another configuration the old list must
    // not be accessed through this pointer.
    PropertyValueList *first = props.list();
    props.setProjectProperties(node, QStringLiteral("Common"), QStringLiteral("gcc_entry_point"), nullptr);
    EXPECT_EQ(props.list(), first) << "the same node and configuration are not refilled";
    ASSERT_TRUE(PropertyListViewItem::fromItem(props.listView()->currentItem()));
    EXPECT_EQ(PropertyListViewItem::fromItem(props.listView()->currentItem())->propertyValue()->propertyClass()->saveName(),
              QStringLiteral("gcc_entry_point"));
    props.setProjectProperties(node, QStringLiteral("Release"), QString(), nullptr);
    EXPECT_NE(props.list(), first);
    auto *pv = dynamic_cast<ProjectPropertyValue *>(props.list()->first());
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->configuration(), QStringLiteral("Release"));
    // Clearing the project properties also forgets the node and hides the configuration selector,
    // which has no use without a project.
    props.clearProjectProperties();
    EXPECT_TRUE(props.configurationSelector()->isHidden());
    EXPECT_EQ(props.projectItem(), nullptr);
}

// A rename in the tree, and its undo and redo, reach the properties shown for the node: the
// title names it as its row does.
TEST_F(PropertiesWindowTest, ARenameAndItsUndoRetitleTheShownProperties)
{
    makeSolution();
    PropertiesWindow props(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                           QStringLiteral("PropertiesWindow"));
    // The command code finds the properties window through the roster. The earlier entry is kept
    // and put back at the end, because `props` is a local and must not stay registered once it is
    // gone.
    PropertiesWindow *const before = propertiesWindow();
    roster::setMade("PropertiesWindow", &props);
    auto *commands = dynamic_cast<ExplorerCommands *>(window->commands());
    ASSERT_TRUE(commands);
    ProjectItem *node = window->findNode(project);
    const QString original = node->text(0);
    // Selected, as the user renames it: the window's refresh shows its properties again.
    window->listView()->setCurrentItem(node);
    commands->showProperties(window.get(), node, QString(), QString());
    EXPECT_EQ(props.listView()->headerItem()->text(0), original + QStringLiteral(" Properties"));
    // The title is compared with the node's own text and not with the typed name, since the
    // requirement is that title and row agree, whatever the row makes of the name.
    commands->itemRenamed(window.get(), node, QStringLiteral("renamed"));
    EXPECT_NE(node->text(0), original);
    EXPECT_EQ(props.listView()->headerItem()->text(0), node->text(0) + QStringLiteral(" Properties"));
    commands->undo(window.get());
    EXPECT_EQ(node->text(0), original);
    EXPECT_EQ(props.listView()->headerItem()->text(0), original + QStringLiteral(" Properties"));
    commands->redo(window.get());
    EXPECT_EQ(props.listView()->headerItem()->text(0), node->text(0) + QStringLiteral(" Properties"));
    roster::setMade("PropertiesWindow", before);
}

using PropertyEditorTest = PropertyFixture;

// For each editor, checks that the given text selects the right controls, that the controls give
// the text back, and what happens to text the editor cannot represent.
TEST_F(PropertyEditorTest, EditorsSeedAndReadBack)
{
    FloatingPointFormatEditor fp;
    struct FpCase {
        const char *seed;
        int format;
        int precisionIndex;
    };
    // Moves the precision away from its first entry, so that the cases have to set it themselves.
    // Index 4 is the result of none of them.
    fp.precisionCombo()->setCurrentIndex(4);
    // The formats are ordered g, f, e, and a precision sits at its number minus one, so "%.12f"
    // gives 11. Without a precision 9 is used, index 8. Precisions 0 and 20 have no entry of their
    // own and fall to index 0.
    const FpCase fpCases[] = {{"%e", 2, 8}, {"%.12f", 1, 11}, {"%.0g", 0, 0}, {"%.20f", 1, 0}};
    for (const FpCase &c : fpCases) {
        fp.setText(QString::fromLatin1(c.seed));
        EXPECT_EQ(fp.formatCombo()->currentIndex(), c.format) << c.seed;
        EXPECT_EQ(fp.precisionCombo()->currentIndex(), c.precisionIndex) << c.seed;
    }
    fp.setText(QStringLiteral("%g"));
    EXPECT_EQ(fp.text(), QStringLiteral("%.9g"));

    PropertyClass *range = cls("r", PropertyClass::IntegerRange, QString(), "Delay");
    range->setSuffix(QStringLiteral("ms"));
    // Built directly so that the limits can be chosen: 1 to 8. The fixture's container keeps the
    // class alive for the editor and value that use it.
    classes.push_back(std::make_unique<PropertyClass>(QStringLiteral("r2"), PropertyClass::IntegerRange, 1, 8,
                                                      QStringLiteral("P"), QStringLiteral("G"), QStringLiteral("Delay"),
                                                      QStringLiteral("d"), 1));
    classes.back()->setSuffix(QStringLiteral("ms"));
    IntegerEditor integer(value(classes.back().get(), "3"), nullptr);
    EXPECT_EQ(integer.spinBox()->minimum(), 1);
    EXPECT_EQ(integer.spinBox()->maximum(), 8);
    EXPECT_EQ(integer.spinBox()->suffix(), QStringLiteral(" ms"));
    EXPECT_EQ(integer.spinBox()->value(), 3);
    // Text that is not a number counts as 0, and the spin box then lifts it to the minimum of 1.
    // The plain integer class below has no such limits, so -5 is kept.
    integer.setText(QStringLiteral("junk"));
    EXPECT_EQ(integer.text(), QStringLiteral("1")) << "0 kept within the range";
    IntegerEditor plain(value(cls("i", PropertyClass::Integer), "0"), nullptr);
    plain.setText(QStringLiteral("-5"));
    EXPECT_EQ(plain.text(), QStringLiteral("-5"));

    PropertyClass *choice = cls("c", PropertyClass::Enumeration);
    choice->setEnumerates({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    EnumerationEditor enumeration(value(choice, "Green"), nullptr);
    enumeration.setText(QStringLiteral("Blue"));
    EXPECT_EQ(enumeration.text(), QStringLiteral("Blue"));
    // A text that is not among the choices leaves the selection alone, so the last valid choice is
    // what the editor returns.
    enumeration.setText(QStringLiteral("Purple"));
    EXPECT_EQ(enumeration.text(), QStringLiteral("Blue"));

    StringEditor string(value(cls("s", PropertyClass::String), "abc"), nullptr);
    EXPECT_EQ(string.text(), QStringLiteral("abc"));
    EXPECT_EQ(string.windowTitle(), QStringLiteral("DravoOmbrel"));
}

// The rows naming the element and the configuration appear only for a project value. A plain value
// gets nothing but its own label.
TEST_F(PropertyEditorTest, ProjectValueShowsElementAndConfigurationRows)
{
    makeSolution();
    ProjectPropertyValue pv(BuildSystem::findPropertyClass(QStringLiteral("gcc_entry_point")), QStringLiteral("Debug"), project);
    StringEditor editor(&pv, nullptr);
    QStringList labels;
    for (QLabel *l : editor.mainPart()->findChildren<QLabel *>())
        labels << l->text();
    // Only the first five labels are compared, so further labels the editor may add after them do
    // not matter here.
    EXPECT_EQ(labels.mid(0, 5), (QStringList{"Element:", "p", "Configuration:", "Debug", "Entry Point:"}));
    StringEditor plain(value(cls("s", PropertyClass::String, QString(), "Name")), nullptr);
    labels.clear();
    for (QLabel *l : plain.mainPart()->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_EQ(labels, QStringList{"Name:"});
}

// Runs each editor dialog modally and answers it from the event loop. The result is a text and a
// flag, and the text counts only when the flag is true.
TEST_F(PropertyEditorTest, DialogEditingByType)
{
    // Dialogs are answered as soon as they show.
    const auto answer = [](std::function<void(QWidget *)> act) {
        // The call that opens the dialog blocks until it closes, so the answer is queued
        // beforehand. The zero timer fires inside the dialog's own event loop, when it is the
        // active modal widget.
        QTimer::singleShot(0, [act] {
            QWidget *w = QApplication::activeModalWidget();
            ASSERT_TRUE(w);
            act(w);
        });
    };
    PropertyClass *choice = cls("c", PropertyClass::Enumeration);
    choice->setEnumerates({QStringLiteral("A"), QStringLiteral("B")});
    PropertyValue *v = value(choice, "A");
    answer([](QWidget *w) {
        auto *e = qobject_cast<EnumerationEditor *>(w);
        ASSERT_TRUE(e);
        e->comboBox()->setCurrentIndex(1);
        e->accept();
    });
    QString text;
    bool ok = false;
    PropertyListViewItem::editPropertyUsingDialog(v, text, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, QStringLiteral("B"));

    PropertyValue *list = value(cls("l", PropertyClass::StringList), "x;y");
    list->setValue(QStringList{QStringLiteral("one"), QStringLiteral("two")});
    answer([](QWidget *w) {
        auto *e = qobject_cast<PropertyPathEditDialog *>(w);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->pathListEdit()->pathList(), (QStringList{"one", "two"}));
        // The empty entry is put in on purpose: the result must contain only "one" and "three".
        e->pathListEdit()->setPathList({QStringLiteral("one"), QStringLiteral(""), QStringLiteral("three")});
        e->accept();
    });
    PropertyListViewItem::editPropertyUsingDialog(list, text, ok);
    EXPECT_TRUE(ok);
    // The expected text is built with the same function that encodes lists elsewhere, so the test
    // does not fix the encoding itself.
    EXPECT_EQ(text, MacroSystem::stringFromStringList({QStringLiteral("one"), QStringLiteral("three")}));

    answer([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    PropertyListViewItem::editPropertyUsingDialog(value(cls("s", PropertyClass::String), "a"), text, ok);
    EXPECT_FALSE(ok);

    // Neither a registered nor a class editor: no dialog.
    PropertyListViewItem::editPropertyUsingDialog(value(cls("d", PropertyClass::DirPathList), "a"), text, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(text.isNull());

    // A class editor is seeded with the value's text.
    FloatingPointFormatEditor fp;
    PropertyClass *custom = cls("fp", PropertyClass::Custom);
    // The class refers to this one editor object, which must exist for as long as it may be used.
    // The value "%.6f" selects format index 1, and precision index 2 stands for three digits,
    // which gives "%.3f".
    custom->setEditor(&fp);
    answer([](QWidget *w) {
        auto *e = qobject_cast<FloatingPointFormatEditor *>(w);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->formatCombo()->currentIndex(), 1);
        e->precisionCombo()->setCurrentIndex(2);
        e->accept();
    });
    PropertyListViewItem::editPropertyUsingDialog(value(custom, "%.6f"), text, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, QStringLiteral("%.3f"));
}

// A chosen file is stored relative to the project directory or to the installation if it lies
// below one of them, and otherwise with its full path.
TEST_F(PropertyEditorTest, FileChoicesRelativeToProjectAndInstallation)
{
    // The function is declared here because no included header offers it. The signature has to
    // match the definition exactly, or the test will not link.
    extern QString propertyFileChoiceText(const QString &, const QString &, const QString &);
    struct Case {
        const char *chosen;
        const char *project;
        const char *expected;
    };
    // An empty project directory means that only the installation is considered. With a project
    // given, a file under the installation still gets the installation macro, a file under neither
    // stays absolute, and an empty choice stays empty.
    const Case cases[] = {
        {"/opt/dravo/lib/a.ld", "", "$(OmbrelDir)/lib/a.ld"},
        {"/opt/dravo/a.ld", "", "$(OmbrelDir)/a.ld"},
        {"/home/u/x.ld", "", "/home/u/x.ld"},
        {"/home/u/p/ld/x.ld", "/home/u/p", "$(ProjectDir)/ld/x.ld"},
        {"/home/u/p/x.ld", "/home/u/p", "$(ProjectDir)/x.ld"},
        {"/opt/dravo/lib/a.ld", "/home/u/p", "$(OmbrelDir)/lib/a.ld"},
        {"/home/u/other/x.ld", "/home/u/p", "/home/u/other/x.ld"},
        {"", "/home/u/p", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(propertyFileChoiceText(QString::fromLatin1(c.chosen), QString::fromLatin1(c.project), QStringLiteral("/opt/dravo")),
                  QString::fromLatin1(c.expected))
            << c.chosen;
}

using AcceptorTest = PropertyFixture;

// An acceptor is a widget that copies its value when built and writes it back only in accept().
// Each block edits the widget and looks at the value before or after that call.
TEST_F(AcceptorTest, AcceptorsWriteOnlyOnAccept)
{
    classes.push_back(std::make_unique<PropertyClass>(QStringLiteral("n"), PropertyClass::IntegerRange, 0, 100,
                                                      QStringLiteral("P"), QStringLiteral("G"), QStringLiteral("N"),
                                                      QStringLiteral("d"), 0));
    classes.back()->setSpecialValueText(QStringLiteral("Auto"));
    // The stored 250 lies above the class's maximum of 100. The spin box shows 100, but the value
    // keeps 250 until accept() writes the limited number.
    PropertyValue *n = value(classes.back().get(), "250");
    IntegerSpinBoxPropertyAcceptor spin(nullptr, n, 10);
    EXPECT_EQ(spin.value(), 100);
    // 0 is the minimum of the range, where the box shows the special text in place of the number.
    spin.setValue(0);
    EXPECT_EQ(spin.text(), QStringLiteral("Auto"));
    spin.setValue(100);
    EXPECT_EQ(n->toString(), QStringLiteral("250"));
    spin.accept();
    EXPECT_EQ(n->toInt(), 100);

    PropertyValue *list = value(cls("l", PropertyClass::StringList));
    list->setValue(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    StringListEditPropertyAcceptor lines(nullptr, list);
    EXPECT_EQ(lines.toPlainText(), QStringLiteral("a\nb"));
    // Each line is one entry. The blank line and the trailing newline must not become empty
    // entries, so the result is again a and b.
    lines.setPlainText(QStringLiteral("a\n\nb\n"));
    lines.accept();
    EXPECT_EQ(list->toStringList(true), (QStringList{"a", "b"}));

    PropertyClass *choice = cls("c", PropertyClass::Enumeration);
    choice->setEnumerates({QStringLiteral("X"), QStringLiteral("Y")});
    // "Q" is not one of the choices, so the box shows the first one. Accepting without touching
    // the box therefore changes the value to "X".
    PropertyValue *c = value(choice, "Q");
    StringComboBoxPropertyAcceptor combo(nullptr, c);
    EXPECT_EQ(combo.currentText(), QStringLiteral("X"));
    combo.accept();
    EXPECT_EQ(c->toString(), QStringLiteral("X"));

    PropertyValue *s = value(cls("s", PropertyClass::String), "old");
    StringLineEditPropertyAcceptor edit(nullptr, s);
    edit.setText(QStringLiteral("new"));
    EXPECT_EQ(s->toString(), QStringLiteral("old"));
    edit.accept();
    EXPECT_EQ(s->toString(), QStringLiteral("new"));
}

// Unlike the acceptors, these widgets are tied to their setting in both directions: a change
// elsewhere shows at once, and a change in the widget is stored at once.
TEST_F(AcceptorTest, LiveWidgetsFollowTheirSettings)
{
    EnvironmentPropertyValue *flag = settings->propertyViewDetails;
    flag->setValue(false);
    PropertyCheckBox box(flag, QStringLiteral("Details"), nullptr);
    EXPECT_FALSE(box.isChecked());
    int writes = 0;
    // Connected after the box is built, so the counter sees only what follows. If the box wrote
    // back what it was just told to show, the count would be 2.
    QObject::connect(flag, &EnvironmentPropertyValue::changed, &box, [&] { ++writes; });
    flag->setValue(true); // elsewhere
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(writes, 1) << "showing the setting does not write it again";
    box.setChecked(false);
    EXPECT_FALSE(flag->toBool());

    EnvironmentPropertyValue *history = EnvironmentSettings::findProperty(QStringLiteral("Text Editor/Find/History"))
        ? static_cast<EnvironmentPropertyValue *>(EnvironmentSettings::findProperty(QStringLiteral("Text Editor/Find/History")))
        : nullptr;
    ASSERT_TRUE(history);
    // Starts from an empty history, so the counts below do not depend on what the settings held
    // before.
    history->setValue(QStringList{});
    PropertyHistoryComboBox combo(history, nullptr, false);
    combo.setEditText(QString());
    combo.addCurrentToHistory();
    EXPECT_EQ(combo.count(), 0) << "an empty text is not recorded";
    // Eleven entries go in and ten are kept, newest first. t10 ends up at index 0, t1 at index 9,
    // and t0 has been dropped.
    for (int i = 0; i < 11; ++i) {
        combo.setEditText(QStringLiteral("t%1").arg(i));
        combo.addCurrentToHistory();
    }
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("t10"));
    EXPECT_EQ(combo.itemText(9), QStringLiteral("t1"));
    EXPECT_EQ(combo.sizeHint().width(), 150);
}

using PageDialogTest = PropertyFixture;

// A page is initialised the first time it is shown and not again. Pages are found by name with the
// white space normalised, and an unknown name does not change the page shown.
TEST_F(PageDialogTest, PagesByNameAndLazyInitialisation)
{
    // Counts its initialisations. The dialog is expected to discover the initialiser interface on
    // the widget it was given.
    struct Page : QWidget, WidgetInitializer {
        using QWidget::QWidget;
        void initializeWidget() override { ++calls; }
        int calls = 0;
    };
    PageDialog dialog(nullptr, "pages", Qt::Horizontal, true, false, nullptr, QSize(400, 300));
    auto *environmentPage = new QWidget(dialog.widgetStack());
    auto *editorPage = new Page(dialog.widgetStack());
    dialog.addPage(QStringLiteral("Environment"), environmentPage);
    dialog.addPage(QStringLiteral("Text Editor"), editorPage);
    dialog.setCurrentPage(QStringLiteral(" Text  Editor"));
    EXPECT_EQ(dialog.currentPage(), QStringLiteral("Text Editor"));
    EXPECT_EQ(dialog.widgetStack()->currentWidget(), editorPage);
    EXPECT_EQ(editorPage->calls, 1);
    // Clicking the button of the page already shown must leave it checked; an ordinary checkable
    // button would switch itself off.
    dialog.pageButton(QStringLiteral("Text Editor"))->click();
    EXPECT_TRUE(dialog.pageButton(QStringLiteral("Text Editor"))->isChecked());
    dialog.pageButton(QStringLiteral("Environment"))->click();
    // Leaves the page and returns to it, so a second initialisation would show in the counter.
    dialog.setCurrentPage(QStringLiteral("Text Editor"));
    EXPECT_EQ(editorPage->calls, 1);
    // An unknown name is not an error: the shown page and the current name stay as they were,
    // while the button of that page loses its check mark.
    dialog.setCurrentPage(QStringLiteral("Nowhere"));
    EXPECT_EQ(dialog.widgetStack()->currentWidget(), editorPage);
    EXPECT_FALSE(dialog.pageButton(QStringLiteral("Text Editor"))->isChecked());
    EXPECT_FALSE(dialog.hasPage(QStringLiteral("Nowhere")));
    EXPECT_EQ(dialog.currentPage(), QStringLiteral("Text Editor"));
}

using OptionsDialogTest = PropertyFixture;

// A text for the setting other than its current one, valid for its type; null when the type
// has none to offer.
QString otherText(PropertyValue *v)
{
    PropertyClass *c = v->propertyClass();
    // A setting without text counts as having its default, so that the new text also differs from
    // the default.
    const QString now = v->toString().isEmpty() ? c->defaultValue() : v->toString();
    switch (c->type()) {
    case PropertyClass::Boolean:
        return v->toBool() ? QStringLiteral("No") : QStringLiteral("Yes");
    case PropertyClass::Enumeration:
    case PropertyClass::Custom: {
        const QStringList e = c->enumerates();
        // Takes the first choice that is not the present one. An enumeration with nothing else to
        // choose gives a null text, which the caller skips, while a custom class falls back to a
        // number format.
        for (const QString &s : e)
            if (s != now)
                return s;
        return c->type() == PropertyClass::Custom ? QStringLiteral("%.5g") : QString();
    }
    case PropertyClass::Integer:
    case PropertyClass::IntegerRange:
    case PropertyClass::IntegerHex: {
        int n = v->toInt() + 1;
        // Wraps to the minimum at the upper end: in a range of 1 to 8, the value 8 becomes 9 and
        // then 1. Plain integers are left out, as is a class whose limits span no range.
        if (c->type() != PropertyClass::Integer && c->maximum() > c->minimum() && n > c->maximum())
            n = c->minimum();
        return c->type() == PropertyClass::IntegerHex ? toHexString(n, c->maximum()) : QString::number(n);
    }
    case PropertyClass::Color:
        return now == QLatin1String("#123456") ? QStringLiteral("#654321") : QStringLiteral("#123456");
    case PropertyClass::Font:
    case PropertyClass::FixedPitchFont:
        return QFont(QStringLiteral("Monospace"), 13).toString();
    case PropertyClass::StringList:
    case PropertyClass::DirPathList:
        // Encoded as list text, because the row's slot takes a single string for these types too.
        return MacroSystem::stringFromStringList({QStringLiteral("edited"), QStringLiteral("list")});
    default:
        return now + QStringLiteral("-edited");
    }
}

// Edits every setting that can be edited through its row in the dialog, saves, and reads each one
// back from its file. It also checks the catalogue against the pages in both directions.
TEST_F(OptionsDialogTest, EverySettingOnItsPageIsEditedAndSaved)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    EnvironmentOptionsDialog dialog(nullptr, true);
    QStringList pages = dialog.pageNames();
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), QStringLiteral("Color Schemes"));
    // All pages but the last are in alphabetical order. The colour schemes page is always put at
    // the end and is left out of the comparison.
    QStringList sorted = pages.mid(0, pages.size() - 1);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(pages.mid(0, pages.size() - 1), sorted);

    struct Edit {
        EnvironmentPropertyValue *setting;
        QString text;
    };
    QList<Edit> edits;
    int rows = 0;
    for (auto it = g_globalPropertySettings.cbegin(); it != g_globalPropertySettings.cend(); ++it) {
        auto *page = qobject_cast<EnvironmentPropertyOptionsWidget *>(dialog.page(it.key()));
        ASSERT_TRUE(page) << it.key().toStdString();
        for (PropertyValue *v : std::as_const(*it.value())) {
            PropertyListViewItem *row = page->listView()->rowOf(v->propertyClass());
            ASSERT_TRUE(row) << v->propertyClass()->saveName().toStdString();
            ++rows;
            const QString text = otherText(v);
            // Skips settings with no other valid text and those that are read-only. Their rows are
            // counted all the same, which the ratio near the end allows for.
            if (text.isNull() || v->readOnly())
                continue;
            page->listView()->setCurrentItem(row);
            QMetaObject::invokeMethod(row, "setValue", Qt::DirectConnection, Q_ARG(QString, text));
            edits << Edit{static_cast<EnvironmentPropertyValue *>(v), text};
        }
    }
    // Every setting of the catalogue is on a page of the dialog, except the internal ones
    // (window geometry, histories, the colour scheme of its own page) that have no page.
    int onPages = 0;
    // The loop above went from the pages to their rows. This one goes from the catalogue to the
    // pages and so finds a setting whose page lacks a row for it.
    for (EnvironmentPropertyValue *v : settings->settingsInOrder()) {
        const QString page = v->propertyClass()->page();
        if (page.isEmpty() || page == QLatin1String("(Internal)"))
            continue;
        auto *widget = qobject_cast<EnvironmentPropertyOptionsWidget *>(dialog.page(page));
        ASSERT_TRUE(widget) << page.toStdString();
        EXPECT_TRUE(widget->listView()->rowOf(v->propertyClass())) << v->propertyClass()->saveName().toStdString();
        ++onPages;
    }
    EXPECT_GE(rows, onPages);
    // These totals are fixed, so adding or removing a setting in the catalogue means changing them
    // here as well.
    EXPECT_EQ(onPages, 92); // the catalogue's settings with a page of their own
    EXPECT_EQ(settings->settingsInOrder().size(), 191);
    dialog.setCurrentPage(QStringLiteral("Color Schemes"));
    dialog.accept();
    ASSERT_TRUE(settings->saveSettings());
    int checked = 0;
    for (const Edit &e : std::as_const(edits)) {
        // Settings are stored in separate files by scope, so each one is looked up in the file of
        // its own scope.
        const QString file = settings->getSettings(e.setting->scope())->path().osPathQString();
        const QString xpath = QStringLiteral("string(/settings/setting[@name='%1'])").arg(e.setting->propertyClass()->saveName());
        const ToolResult r = runTool("xmllint", {"--xpath", xpath, file});
        ASSERT_EQ(r.exitCode, 0) << file.toStdString() << r.err.constData();
        QByteArray out = r.out;
        // Removes only the newline that the tool adds. Trimming would also hide white space lost
        // from the value itself.
        if (out.endsWith('\n'))
            out.chop(1);
        // The value wrote its own normal form (a list joined, a colour in lower case).
        EXPECT_EQ(QString::fromUtf8(out), e.setting->toString()) << e.setting->propertyClass()->saveName().toStdString();
        // An unsaved setting gives an empty text and still an exit code of 0, so an empty result
        // has to be rejected separately.
        EXPECT_FALSE(out.isEmpty()) << e.setting->propertyClass()->saveName().toStdString();
        ++checked;
    }
    // Guards against a test that silently skips most of its work: more than nine tenths of the
    // rows must have been edited and read back.
    EXPECT_GT(checked, rows * 9 / 10);
    EXPECT_EQ(EnvironmentOptionsDialog::lastPage(), QStringLiteral("Color Schemes"));
}

// The filter applies to all pages, not just the one shown, and a reset to the default takes effect
// at once without waiting for OK.
TEST_F(OptionsDialogTest, SearchFiltersEveryPageAndDefaultsResetAtOnce)
{
    EnvironmentOptionsDialog::setLastPage(QStringLiteral("Environment"));
    EnvironmentOptionsDialog dialog(nullptr, true);
    dialog.showLastPage();
    EXPECT_EQ(dialog.currentPage(), QStringLiteral("Environment"));
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("zzzz-no-such-setting"));
    for (const QString &name : dialog.pageNames())
        if (auto *page = qobject_cast<EnvironmentPropertyOptionsWidget *>(dialog.page(name))) {
            EXPECT_EQ(page->listView()->topLevelItemCount(), 0) << name.toStdString();
            EXPECT_EQ(page->descriptionLabel()->text(), QStringLiteral("<b>(No Property)</b>"));
        }
    // Removing the filter fills the pages again, which the row lookup below depends on.
    dialog.searchBox()->lineEdit()->setText(QString());

    auto *page = qobject_cast<EnvironmentPropertyOptionsWidget *>(dialog.page(QStringLiteral("Windows")));
    ASSERT_TRUE(page);
    PropertyListViewItem *row = page->listView()->rowOf(settings->propertyViewDetails->propertyClass());
    ASSERT_TRUE(row);
    // Set to false first, because the default is true and the reset would otherwise have no
    // visible effect.
    settings->propertyViewDetails->setValue(false);
    page->listView()->setCurrentItem(row);
    // Stands in for the context menu and answers that the reset was chosen. It is static, so it is
    // removed again straight after the event.
    EnvironmentPropertyOptionsWidget::setMenuChooser([] { return true; });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(page->listView()->viewport(), &event);
    EnvironmentPropertyOptionsWidget::setMenuChooser({});
    EXPECT_TRUE(settings->propertyViewDetails->toBool()) << "reset before OK";
    // The page is remembered even when the dialog is rejected, so that it opens there the next
    // time.
    dialog.setCurrentPage(QStringLiteral("Windows"));
    dialog.reject();
    EXPECT_EQ(EnvironmentOptionsDialog::lastPage(), QStringLiteral("Windows"));
}

// Several acceptors can exist at once, so the dialog must write only those among its own child
// widgets.
TEST_F(OptionsDialogTest, UpdateAppliesOnlyTheDialogsOwnAcceptors)
{
    PropertyValue *outside = value(cls("o", PropertyClass::String), "before");
    // Has no parent and so belongs to no dialog. Its edited text must not reach the value when the
    // dialog updates.
    StringLineEditPropertyAcceptor stray(nullptr, outside);
    stray.setText(QStringLiteral("after"));
    EnvironmentOptionsDialog dialog(nullptr, false);
    PropertyValue *inside = value(cls("i", PropertyClass::String), "before");
    auto *own = new StringLineEditPropertyAcceptor(dialog.mainPart(), inside);
    own->setText(QStringLiteral("after"));
    dialog.update();
    EXPECT_EQ(inside->toString(), QStringLiteral("after"));
    EXPECT_EQ(outside->toString(), QStringLiteral("before"));
}

// Checks which editor the sheet makes for each type: a check box, a spin box in base 16 for a
// hexadecimal value, and a text edit for a list. A colour gets none.
TEST_F(OptionsDialogTest, PropertySheetRowsByType)
{
    PropertyValueList list;
    list << value(cls("b", PropertyClass::Boolean, "One", "B"), "Yes") << value(cls("h", PropertyClass::IntegerHex, "One", "H"), "0x10")
         << value(cls("c", PropertyClass::Color, "Two", "C"), "#ff0000") << value(cls("l", PropertyClass::StringList, "One", "L"), "");
    PropertySheet sheet(nullptr);
    sheet.addPropertyList(&list, QString());
    EXPECT_EQ(sheet.findChildren<BooleanCheckBoxPropertyAcceptor *>().size(), 1);
    ASSERT_EQ(sheet.findChildren<IntegerSpinBoxPropertyAcceptor *>().size(), 1);
    EXPECT_EQ(sheet.findChildren<IntegerSpinBoxPropertyAcceptor *>().first()->base(), 16);
    EXPECT_EQ(sheet.findChildren<StringListEditPropertyAcceptor *>().size(), 1);
    QStringList labels;
    for (QLabel *l : sheet.findChildren<QLabel *>())
        labels << l->text();
    // The colour group shows its title and no row.
    EXPECT_EQ(labels, (QStringList{"One", "B:  ", "H:  ", "L:  ", "Two"}));
}


namespace {

// Clicks the middle of a section, away from its edges, where a press would begin a resize. The
// event goes to the viewport, since that is the widget receiving a header's mouse input.
void clickHeader(QTreeWidget *view, int section)
{
    QHeaderView *header = view->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// A header click is only reported: the rows keep their order and the sort indicator its state,
// in the list view alone and in the window, where the click switches the display mode.
TEST_F(PropertiesWindowTest, HeaderClicksSwitchModesWithoutSortingByTheColumn)
{
    // The values run against the names: ordered by value the rows would be Gamma, Alpha, Beta. Any
    // sorting by the clicked column would therefore show.
    PropertyValueList list;
    list << value(cls("b", PropertyClass::String, "G", "Beta"), "z") << value(cls("a", PropertyClass::String, "G", "Alpha"), "y")
         << value(cls("c", PropertyClass::String, "G", "Gamma"), "x");
    PropertyListView view(nullptr, "view");
    view.resize(300, 200);
    view.show();
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    const QStringList sorted{"Alpha", "Beta", "Gamma"};
    ASSERT_EQ(rowTexts(&view), sorted);
    // Counts the clicks that are reported. Without it, the unchanged order below would also pass
    // if the clicks never reached the header.
    QSignalSpy clicked(view.header(), &QHeaderView::sectionClicked);
    // Twice on each section: the first click on the sorted column would reverse it, the one on
    // the values' column would order the rows by value.
    for (int section : {0, 0, 1, 1, 0}) {
        SCOPED_TRACE(section);
        clickHeader(&view, section);
        EXPECT_EQ(rowTexts(&view), sorted);
        EXPECT_EQ(view.header()->sortIndicatorSection(), 0);
        EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    EXPECT_EQ(clicked.size(), 5);
    // Rows added later are still placed by the view's own order.
    view.setGroupedProperties(&list, nullptr, QString(), QString());
    // The same rows are filled in again from an unsorted list. They come out by name, so ignoring
    // header clicks has not switched off the view's own sorting.
    EXPECT_EQ(rowTexts(&view), sorted);

    PropertiesWindow props(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                           QStringLiteral("PropertiesWindow"));
    props.resize(320, 400);
    props.show();
    props.setProperties(QStringLiteral("target-properties"), nullptr, QStringLiteral("Target"), &list, false, nullptr);
    clickHeader(props.listView(), 1);
    EXPECT_TRUE(props.alphabeticButton()->isChecked());
    EXPECT_FALSE(props.groupedButton()->isChecked());
    // In the window the indicator does move to section 1, because the mode changed and not because
    // the column was sorted. The second click on that section must not reverse the order.
    EXPECT_EQ(props.listView()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(props.listView()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(rowTexts(props.listView()), sorted);
    clickHeader(props.listView(), 1);
    EXPECT_EQ(props.listView()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(rowTexts(props.listView()), sorted);
    clickHeader(props.listView(), 0);
    EXPECT_TRUE(props.groupedButton()->isChecked());
    EXPECT_EQ(props.listView()->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(props.listView()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(rowTexts(props.listView()), sorted);
}
