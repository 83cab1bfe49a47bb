/*
 * Drives one lazily made project system through loading and saving solutions, and reads files back
 * for comparison. Loading and saving reach it through projects(), so the clock and template hooks
 * are set before the first load, and a loaded solution stays in it for saveSolution().
 */
#include "tests/fuzz/ProjectFuzzSupport.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/ProjectTemplates.h"
#include "project/SolutionFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDateTime>
#include <QFile>

namespace fuzz {

ProjectSystem &projects()
{
    static ProjectSystem *system = [] {
        auto *s = new ProjectSystem();
        projectSystem = s;
        // Fixed change times: saves of equal trees are equal bytes.
        ProjectElement::setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(10, 0)); });
        ProjectTemplates::setProjectTemplatesFileHook([] { return scratchPath("no-templates.xml"); });
        return s;
    }();
    return *system;
}

bool namesSpecialFiles(const QByteArray &bytes)
{
    // A plain substring test, so harmless names match too: "/development" is refused because of
    // "/dev".
    for (const char *special : {"/dev", "/proc", "/sys"})
        if (bytes.contains(special))
            return true;
    return false;
}

bool loadSolution(const QString &path)
{
    try {
        projects().loadSolution(path);
    } catch (const SolutionLoadError &) {
        return false;
    }
    // A load that throws nothing may still leave no solution, which also counts as not loaded.
    return projects().haveSolution();
}

bool saveSolution(const QString &path)
{
    ProjectElement *solution = projects().solutionElement();
    return solution && projects().saveProjectFile(solution, path);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that does not open reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fuzz
