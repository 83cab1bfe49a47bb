/*
 * Turns XML text into linked project elements, searches and lists such trees, and runs the fixture
 * that gives each test its own project system. load() closes the solution in place, hands the
 * system a freshly built tree and then has it process the load, so a test can swap its tree
 * midway. The fixture sets and clears two globals, the projectSystem pointer and the element
 * clock, so two fixtures must not be alive at once.
 */
#include "ProjectTreeSupport.h"

#include <QXmlStreamReader>

namespace dravo::test {

// Opens up the project system's protected root for the fixture.
class TestProjectSystem : public ProjectSystem
{
public:
    using ProjectSystem::setSolutionElement;
};

ProjectElement *buildTree(const QString &xml)
{
    QXmlStreamReader reader(xml);
    ProjectElement *root = nullptr;
    // The innermost open element does the work of a stack: for <a><b/><c/></a> it goes a, b, a, c,
    // a, so b and c both land under a.
    ProjectElement *current = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto *e = new ProjectElement(reader.name().toString());
            for (const QXmlStreamAttribute &a : reader.attributes())
                e->setAttribute(a.name().toString(), a.value().toString());
            if (current)
                current->appendChild(e);
            else
                root = e;
            current = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current->parent();
            break;
        default:
            break;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " in " << xml.toStdString();
    if (root)
        root->clearModifiedTree(true);
    return root;
}

namespace {

// Searches e and its following siblings, each one's subtree before the next sibling, which gives
// pre-order.
ProjectElement *find(ProjectElement *e, const QString &name)
{
    for (; e; e = e->nextSibling()) {
        if (e->getName() == name)
            return e;
        if (ProjectElement *f = find(e->firstChild(), name))
            return f;
    }
    return nullptr;
}

} // namespace

ProjectElement *elementNamed(ProjectElement *root, const QString &name)
{
    ProjectElement *e = find(root, name);
    EXPECT_TRUE(e) << "no element named " << name.toStdString();
    return e;
}

QStringList childNames(ProjectElement *element)
{
    QStringList names;
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
        names.append(c->isConfiguration() ? QLatin1Char('[') + c->getName() + QLatin1Char(']') : c->getName());
    return names;
}

ProjectFixture::ProjectFixture()
    : system(std::make_unique<TestProjectSystem>())
{
    projectSystem = system.get();
    ProjectElement::setClock([this] { return clockTime; });
}

ProjectFixture::~ProjectFixture()
{
    system->closeSolution();
    ProjectElement::setClock({});
    projectSystem = nullptr;
}

ProjectElement *ProjectFixture::load(const QString &xml)
{
    system->closeSolution();
    // The cast holds because the constructor created a TestProjectSystem; a test must not put
    // another type into system before calling load().
    static_cast<TestProjectSystem *>(system.get())->setSolutionElement(buildTree(xml));
    system->loadedSolution();
    return root();
}

} // namespace dravo::test
