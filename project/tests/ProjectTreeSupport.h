// Building small solution trees for the project-model tests.
#pragma once

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace dravo::test {

// Builds an element tree from XML text: every element becomes a ProjectElement of its tag with
// its attributes, appended in document order; modified flags and change times are cleared.
// The caller owns the root. Fails the test on malformed text.
ProjectElement *buildTree(const QString &xml);

// The first element, in pre-order from root, whose getName() is name; fails the test if none.
ProjectElement *elementNamed(ProjectElement *root, const QString &name);

// The names of the element's children in order (configurations as "[Name]").
QStringList childNames(ProjectElement *element);

// A project system installed as projectSystem for one test, with a fixed clock that tests
// move by hand; the tree in root() is closed at the end.
class ProjectFixture : public ::testing::Test
{
protected:
    ProjectFixture();
    ~ProjectFixture() override;

    // Builds the tree and makes it the loaded solution (tables rebuilt).
    ProjectElement *load(const QString &xml);
    ProjectElement *root() const { return system->solutionElement(); }
    ProjectElement *named(const QString &name) { return elementNamed(root(), name); }

    // The time every change is stamped with.
    QDateTime clockTime = QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0, 100));

    std::unique_ptr<ProjectSystem> system;
};

} // namespace dravo::test
