/*
 * Prepares a small solution in a project window for tests of property editing, and makes single
 * property values in memory. SetUp() must come first, as it creates the scope whose project system
 * makeSolution() then uses to build the configurations, the project and its file and to fill the
 * window. Classes and values made along the way belong to the fixture, and tests get plain
 * pointers that last until TearDown().
 */
#include "PropertyEditingSupport.h"

#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

void PropertyFixture::SetUp()
{
    ExplorerFixture::SetUp();
    // The explorer fixture's bare project system gives way to the GCC one with the ARM rules.
    projectSystem = nullptr;
    system.reset();
    scope = std::make_unique<BuildServicesScope>();
    scope->makeProjects<GCCProjectSystem>(QStringLiteral(".elf"));
    rules = &scope->makeRules<ARMBuildSystem>(QStringList{QStringLiteral("elf")});
}

void PropertyFixture::TearDown()
{
    OmbrelMessageBox::setHandler({});
    // The order matters: the window shows elements of the scope's project system, and each value
    // points to its class, so users go before what they use.
    window.reset();
    scope.reset();
    values.clear();
    classes.clear();
    ExplorerFixture::TearDown();
}

QString PropertyFixture::solutionPath() const
{
    return scratch.filePath(QStringLiteral("S/S.wzp"));
}

void PropertyFixture::makeSolution()
{
    ProjectSystem *ps = scope->projects();
    solution = ps->createSolution(QStringLiteral("S"), scratch.filePath(QStringLiteral("S")));
    ps->createConfiguration(solution, QStringLiteral("Debug"));
    ps->createConfiguration(solution, QStringLiteral("Release"));
    ps->createConfiguration(solution, QStringLiteral("Private"))->setAttribute(QStringLiteral("hidden"), QStringLiteral("Yes"));
    project = ps->createProject(solution, QStringLiteral("p"), scratch.filePath(QStringLiteral("S/p")),
                                QStringLiteral("Executable"));
    file = ps->addFile(project, QStringLiteral("src/main.c"));
    window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                             QStringLiteral("ProjectExplorerWindow"), nullptr,
                                             QStringLiteral("$ide_project_explorer"));
    window->resize(360, 420);
    window->showSolution(ps->solutionElement());
}

PropertyClass *PropertyFixture::cls(const QString &saveName, PropertyClass::Type type, const QString &group,
                                    const QString &shortDescription)
{
    // An empty short description falls back to the save name.
    classes.push_back(std::make_unique<PropertyClass>(saveName, type, QStringLiteral("Page"), group,
                                                      shortDescription.isEmpty() ? saveName : shortDescription,
                                                      QStringLiteral("About <i>") + saveName + QStringLiteral("</i>.")));
    // Growing the vector moves the owning pointers and not the classes, so the returned address
    // stays good until TearDown().
    return classes.back().get();
}

PropertyValue *PropertyFixture::value(PropertyClass *c, const QString &text)
{
    values.push_back(std::make_unique<SimplePropertyValue>(c, text));
    values.back()->setReadOnly(false);
    // The fixture owns the value, not the lists it is put in.
    values.back()->setTransient(false);
    return values.back().get();
}
