// The property editor's windows rendered to PNG files in the build tree to be looked at:
// properties-<state>.png, or properties-<state>@2x.png at QT_SCALE_FACTOR=2 (the CTest test
// ide_explorer.properties_render_at_scale_2 runs it so).
#include "PropertyEditingSupport.h"

#include "buildsystem/BuildSystem.h"
#include "ide/explorer/ProjectPropertyOperations.h"
#include "ide/explorer/gui/EnvironmentOptionsDialog.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "project/ProjectPropertyValue.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTreeWidgetItemIterator>

namespace {

// Fails a window that comes out blank or nearly so: every second pixel in both directions is
// sampled, and more than 8 distinct colours must turn up. How the window looks is not compared
// with anything; that is left to whoever opens the PNG.
void render(QWidget &widget, const char *name)
{
    widget.show();
    // Pending show, layout and paint events run here, so the grab below sees the widget laid out
    // at its real size.
    QApplication::processEvents();
    const QPixmap pixmap = widget.grab();
    const QString suffix = pixmap.devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
    const QImage image = pixmap.toImage();
    image.save(QStringLiteral(DRAVO_BINARY_DIR "/properties-%1%2.png").arg(QLatin1String(name), suffix));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name;
}

// With the shipped GUI definition, whose catalogue gives the settings their texts.
class PropertyRender : public PropertyFixture
{
protected:
    // Set in the constructor, which GoogleTest runs before SetUp, so the flag already holds when
    // the fixture is set up.
    PropertyRender() { withCommandTable = true; }
};

TEST_F(PropertyRender, EveryWindowRenders)
{
    makeSolution();
    // This value is set on the solution, while the window below shows the project's node;
    // gcc_entry_point is set on the project itself.
    projectSystem->setProperty(solution, QStringLiteral("gcc_optimization_level"), QStringLiteral("Debug"),
                               QStringLiteral("Level 2"), false);
    projectSystem->setProperty(project, QStringLiteral("gcc_entry_point"), QStringLiteral("Common"),
                               QStringLiteral("reset_handler"), false);
    PropertiesWindow props(QStringLiteral("Properties"), QPixmap(), QStringLiteral("$ide_properties"), nullptr,
                           QStringLiteral("PropertiesWindow"));
    props.resize(420, 520);
    // Must come before the first setProjectProperties, as this picture is of the window with no
    // project in it.
    render(props, "window-empty");
    ProjectPropertyOperations ops;
    props.setProjectProperties(window->findNode(project), QStringLiteral("Debug"), QStringLiteral("gcc_optimization_level"), &ops);
    props.listView()->setFocus();
    render(props, "window-grouped");
    props.setProjectProperties(window->findNode(project), QStringLiteral("Debug"), QStringLiteral("gcc_entry_point"), &ops);
    render(props, "window-line-edit");
    // Called by name through the meta-object, so the compiler checks neither the name nor the
    // argument: both must match a slot or invokable method taking an int.
    QMetaObject::invokeMethod(&props, "headerClicked", Q_ARG(int, 1));
    render(props, "window-alphabetic");

    ProjectPropertyValue entry(BuildSystem::findPropertyClass(QStringLiteral("gcc_entry_point")), QStringLiteral("Debug"), project);
    StringEditor string(&entry, nullptr);
    render(string, "editor-string");
    classes.push_back(std::make_unique<PropertyClass>(QStringLiteral("delay"), PropertyClass::IntegerRange, 1, 8,
                                                      QStringLiteral("P"), QStringLiteral("G"), QStringLiteral("Delay"),
                                                      QStringLiteral("The delay <b>after</b> reset."), 1));
    // classes.back() is the delay class only while nothing else has been pushed after it, so the
    // suffix and the editor's value are taken at once.
    classes.back()->setSuffix(QStringLiteral("ms"));
    IntegerEditor integer(value(classes.back().get(), "3"), nullptr);
    render(integer, "editor-integer");
    PropertyClass *choice = cls("colour", PropertyClass::Enumeration, "G", "Colour");
    // The enumerates are set before the editor is built on the class; "Green", the value shown, is
    // the second of them.
    choice->setEnumerates({QStringLiteral("Red"), QStringLiteral("Green")});
    EnumerationEditor enumeration(value(choice, "Green"), nullptr);
    render(enumeration, "editor-enumeration");
    PropertyValue *paths = value(cls("paths", PropertyClass::StringList, "G", "Include Directories"));
    paths->setValue(QStringList{QStringLiteral("$(ProjectDir)/include"), QStringLiteral("/usr/arm/include")});
    PropertyPathEditDialog pathDialog(paths, nullptr);
    pathDialog.pathListEdit()->setPathList(paths->toStringList(false));
    render(pathDialog, "editor-path-list");
    FloatingPointFormatEditor fp;
    fp.setText(QStringLiteral("%.6f"));
    render(fp, "editor-floating-point");

    // The page is stored statically before the dialog exists, and showLastPage then opens it; the
    // later pages are chosen on the same dialog.
    EnvironmentOptionsDialog::setLastPage(QStringLiteral("Environment"));
    EnvironmentOptionsDialog options(nullptr, true);
    options.showLastPage();
    render(options, "options-environment");
    options.setCurrentPage(QStringLiteral("Text Editor"));
    render(options, "options-text-editor");
    options.setCurrentPage(QStringLiteral("Color Schemes"));
    render(options, "options-color-schemes");

    PropertyValueList sheetList;
    // The looked-up pointer is dereferenced directly, so the "Windows" settings must be registered
    // by now. std::as_const keeps the loop from detaching the shared container.
    for (PropertyValue *v : std::as_const(*g_globalPropertySettings.value(QStringLiteral("Windows"))))
        sheetList << v;
    // The sheet gets the list by address; the list is declared first and so outlives it.
    EnvironmentPropertyOptionsWidget sheet(nullptr, "sheet", &sheetList, QString(), false);
    sheet.resize(640, 600);
    render(sheet, "sheet");
}

} // namespace
