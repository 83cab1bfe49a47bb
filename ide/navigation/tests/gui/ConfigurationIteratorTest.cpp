// The configuration chooser's match source over a project of the project system.
#include "ide/navigation/gui/ConfigurationIterator.h"

#include "foundation/MacroSystem.h"
#include "ide/navigation/VirtualStore.h"
#include "project/ProjectSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Checks that the iterator offers the active project's configurations that contain the typed text,
// with the position and length of the match. The stub service hands out whatever project pointer
// the test has set, which lets one iterator be tried first without a project and then with one.
// The macro system, project system and place services are reached through globals pointing at
// locals of the test, so they are set before use and cleared at the end.
class ActiveProject : public PlaceServices
{
public:
    ProjectElement *activeProjectElement() const override { return project; }
    ProjectElement *project = nullptr;
};

TEST(ConfigurationIterator, NamesContainingTheFilterInAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MacroSystem macros;
    macroSystem = &macros;
    ProjectSystem system;
    projectSystem = &system;
    ActiveProject services;
    setPlaceServices(&services);
    ConfigurationIterator iterator;
    EXPECT_TRUE(iterator.matches(QString()).isEmpty()); // no active project

    ProjectElement *solution = system.createSolution(QStringLiteral("app"), dir.path());
    // The iterator already exists and has answered once without a project, so it must ask for the
    // active project again on the next call.
    services.project = system.createProject(solution, QStringLiteral("one"), dir.filePath("one"),
                                            QStringLiteral("Executable"));
    const QStringList names = system.configurations(services.project, 4);
    ASSERT_GE(names.size(), 1); // "Common" at least

    // An empty filter keeps every name in order, with an empty match at position 0.
    const QList<MatchData> all = iterator.matches(QString());
    ASSERT_EQ(all.size(), names.size());
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].text, names[i]);
        EXPECT_EQ(all[i].start, 0);
        EXPECT_EQ(all[i].length, 0);
        EXPECT_FALSE(all[i].pixmap.isNull());
    }
    // The first three letters of a name in the other case.
    const QString name = names.first();
    // Picks a case that differs from the name's own: "Common" is typed as "COM", and a name
    // starting with "DEB" as "deb".
    const QString typed = name.left(3).toUpper() == name.left(3) ? name.left(3).toLower() : name.left(3).toUpper();
    const QList<MatchData> some = iterator.matches(typed);
    ASSERT_FALSE(some.isEmpty());
    EXPECT_EQ(some.first().text, name);
    EXPECT_EQ(some.first().start, 0);
    EXPECT_EQ(some.first().length, 3);
    EXPECT_TRUE(iterator.matches(QStringLiteral("no such configuration")).isEmpty());
    // The position of the first occurrence inside the name.
    const QList<MatchData> inner = iterator.matches(name.mid(2, 2).toUpper());
    ASSERT_FALSE(inner.isEmpty());
    // The expected position is searched for, not fixed at 2, because the two letters may occur
    // earlier: in "aaaa" the pair is found at 0.
    EXPECT_EQ(inner.first().start, int(name.toLower().indexOf(name.mid(2, 2).toLower())));
    EXPECT_EQ(inner.first().length, 2);

    system.closeSolution();
    setPlaceServices(nullptr);
    projectSystem = nullptr;
    macroSystem = nullptr;
}

} // namespace
