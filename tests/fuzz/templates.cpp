// Project templates: any bytes read as a templates file; a solution made from each of its
// first templates saves, loads again and saves to the same bytes.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProjectFuzzSupport.h"

#include "project/ProjectSystem.h"
#include "project/ProjectTemplates.h"

#include <QDir>
#include <QFileInfo>

// Builds a solution from each template taken, then runs it through save, load and save and
// compares the two files. All passes work on the one project system from fuzz::projects() and
// reuse the same scratch names, so each begins by closing what is open. An input without templates
// only gets as far as the listing and the final close.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (fuzz::namesSpecialFiles(input))
        return 0;
    const QString path = fuzz::writeScratch("templates.xml", input);
    ProjectSystem &system = fuzz::projects();
    ProjectTemplates templates(system, path);
    // Bounds the work per input: of nine templates the first four are tried, and a shorter list is
    // taken whole.
    const QStringList names = templates.listTemplates().mid(0, 4);
    for (const QString &name : names) {
        system.closeSolution();
        const QString directory = fuzz::scratchPath("made");
        ProjectElement *solution = system.createSolution(QStringLiteral("S"), directory);
        ProjectElement *project = system.createProject(solution, QStringLiteral("P"), directory, QString());
        // The template is applied to a project that already exists within the solution, so both
        // are created first.
        templates.createProjectFromTemplate(solution, project, templates.findTemplate(name));
        system.loadedSolution();
        const QString saved = fuzz::scratchPath("made.wzp");
        fuzz::check(fuzz::saveSolution(saved), "a solution made from a template does not save", name.toUtf8());
        fuzz::check(fuzz::loadSolution(saved), "a solution made from a template does not load again",
                    fuzz::readFile(saved));
        const QString again = fuzz::scratchPath("made-again.wzp");
        fuzz::check(fuzz::saveSolution(again), "a reloaded solution made from a template does not save");
        const QByteArray first = fuzz::readFile(saved), second = fuzz::readFile(again);
        // Compares what two saves wrote, not the trees themselves, so it shows what changes
        // between the first file and its reload.
        fuzz::check(first == second, "a solution made from a template loads to another tree",
                    first + "\n----\n" + second);
    }
    system.closeSolution();
    return 0;
}
