// The properties chooser page: the caller's values grouped in the list, the description box
// for the selected row, its fixed height, and its picture (build tree, ide/dialogs/pictures).
#include "ide/dialogs/PropertiesChooserDialog.h"

#include "foundation/UserData.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Environment = DialogEnvironment;

// Plays the part of the page's caller: it keeps the property classes alive and holds the list of
// values that refer to them by plain pointer.
struct Values
{
    Values()
    {
        // Three properties in two groups, so the page has group rows and property rows to tell
        // apart.
        add(QStringLiteral("arm_architecture"), QStringLiteral("Code Generation Options"),
            QStringLiteral("ARM Architecture"), QStringLiteral("Specifies the version of the instruction set."),
            QStringLiteral("v7M"));
        // The runs of 40 and 400 letters have no blank to wrap at, which makes this description a
        // hard case for a box of fixed height.
        add(QStringLiteral("arm_fpu_type"), QStringLiteral("Code Generation Options"), QStringLiteral("ARM FPU Type"),
            QStringLiteral("Specifies the floating-point unit. ") + QString(40, QLatin1Char('x')) +
                QStringLiteral(" and a great deal more text than three lines can hold, repeated: ") +
                QString(400, QLatin1Char('y')),
            QStringLiteral("None"));
        add(QStringLiteral("linker_heap_size"), QStringLiteral("Linker Options"), QStringLiteral("Heap Size"),
            QStringLiteral("The size of the heap in bytes."), QStringLiteral("1024"));
    }
    void add(const QString &name, const QString &group, const QString &title, const QString &description,
             const QString &value)
    {
        // The vector may move its elements when it grows, but that moves only the owning pointers.
        // The raw pointer given to the value stays good.
        classes.push_back(std::make_unique<PropertyClass>(name, PropertyClass::String, QStringLiteral("Project"),
                                                          group, title, description, QString()));
        // A value in memory is transient: the list deletes it.
        list.append(new SimplePropertyValue(classes.back().get(), value));
    }
    // Declared before the list on purpose: members are destroyed in reverse order, so the values
    // go while their classes still exist.
    std::vector<std::unique_ptr<PropertyClass>> classes;
    PropertyValueList list;
};

// Emits the list's selection signal by hand and reads the label after it, which tests the page's
// reaction without any mouse events.
TEST(PropertiesChooserDialog, DescribesTheSelectedProperty)
{
    Environment env;
    Values values;
    // The page gets a pointer to the list, so the values are declared first and outlive it.
    PropertiesChooserDialog page(nullptr, &values.list);
    // Size, show and a round of events are needed before any height is read, since the layout is
    // settled only then.
    page.resize(500, 300);
    page.show();
    QApplication::processEvents();
    PropertyListView *list = page.listView();
    EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>(No Property)</b>"));

    QTreeWidgetItem *group = nullptr;
    QList<QTreeWidgetItem *> properties;
    // The type number separates property rows from group rows. Only the first group row is kept,
    // as one is enough for the check below.
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        if ((*it)->type() == PropertyListViewItem::Rtti)
            properties.append(*it);
        else if (!group)
            group = *it;
    }
    ASSERT_TRUE(group);
    ASSERT_EQ(properties.size(), 3);
    const int height = page.descriptionLabel()->height();
    // Room for three lines of text plus 10 pixels: a font 17 pixels high gives 61.
    EXPECT_EQ(height, 3 * page.fontMetrics().height() + 10);

    emit list->selectionChanged(properties[0]);
    // The cast is sound because only rows with the type Rtti were collected.
    PropertyValue *v = static_cast<PropertyListViewItem *>(properties[0])->propertyValue();
    EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>") + v->propertyClass()->shortDescription() +
                                                   QStringLiteral("</b><p>") + v->propertyClass()->longDescription());
    // A long description is cut, the box keeps its height.
    for (QTreeWidgetItem *p : properties) {
        // Events are processed after each selection, so a label that wanted to grow would have
        // done so before it is measured.
        emit list->selectionChanged(p);
            QApplication::processEvents();
            EXPECT_EQ(page.descriptionLabel()->height(), height);
    }
    // A group row has no property to describe and is treated just like no row at all.
    emit list->selectionChanged(group);
    EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>(No Property)</b>"));
    emit list->selectionChanged(nullptr);
    EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>(No Property)</b>"));

    // The picture, with a long description selected.
    list->setCurrentItem(properties[1]);
    // The call above marks the row in the list. The signal is sent as well, so the description is
    // sure to be that of the same row.
    emit list->selectionChanged(properties[1]);
    QApplication::processEvents();
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/dialogs/pictures");
    // Saving a picture creates no directories, so the path has to exist first.
    QDir().mkpath(dir);
    // The suffix from the environment keeps pictures of different runs apart. When it is unset the
    // name is plain properties-chooser.png.
    EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/properties-chooser") +
                                 qEnvironmentVariable("DRAVO_RENDER_SUFFIX") + QStringLiteral(".png")));
}

} // namespace
