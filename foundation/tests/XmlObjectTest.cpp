/*
 * Checks how QObject trees are written as XML and built again from it. Two small classes, one
 * derived from the other, supply the properties, and a factory turns element names back into
 * instances; a name it does not know gives an XmlObject::UnknownObject or is dropped, as the
 * caller chooses. The tests begin with store and restore on single elements, go on to whole trees
 * below an "objects" root in strings and files, and end with the failures, which arrive as
 * HException.
 */
#include "foundation/XmlObject.h"

#include "foundation/HException.h"
#include "foundation/tests/DomSupport.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace dravo::test;

// Supplies a text, a number, a flag and one property marked STORED false. Classes with Q_OBJECT
// that are defined in a source file need the moc output included in that file, which is why the
// last line here includes it.
class Widgetish : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString scratch MEMBER scratch STORED false)
public:
    using QObject::QObject;
    // The starting values are part of the tests: missing attributes must leave them alone, and the
    // optimized writer must omit properties that still have them.
    QString label = QStringLiteral("default");
    int count = 3;
    bool enabled = true;
    // Not stored, so its name is absent from every attribute set expected below, even with the
    // whole class chain written.
    QString scratch;
};

// Adds a second level to the class chain, so that a stop class can cut between own and inherited
// properties, and adds a list and a floating-point value to the types stored.
class Panel : public Widgetish
{
    Q_OBJECT
    Q_PROPERTY(QStringList items MEMBER items)
    Q_PROPERTY(double ratio MEMBER ratio)
public:
    using Widgetish::Widgetish;
    QStringList items;
    // One half is exact in binary, so the value can be compared for equality after a trip through
    // text.
    double ratio = 0.5;
};

namespace {

// Makes an object from an element name. The parent goes to the constructor and so owns the result;
// null means that the class is unknown.
QObject *factory(const char *className, QObject *parent)
{
    if (qstrcmp(className, "Widgetish") == 0)
        return new Widgetish(parent);
    if (qstrcmp(className, "Panel") == 0)
        return new Panel(parent);
    return nullptr;
}

// Collected in a set, because the order of a DOM attribute map is not to be relied on.
std::set<QString> attributeNames(const QDomElement &e)
{
    std::set<QString> names;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        names.insert(map.item(i).nodeName());
    return names;
}

// The canonical form of a document text, for comparisons that ignore attribute order.
QString canonical(const QString &text)
{
    QDomDocument doc;
    // An ASSERT would not compile here, as it returns without a value; after a failed parse the
    // function goes on and the caller's comparison fails as well.
    EXPECT_TRUE(doc.setContent(text));
    return dumpDom(doc);
}

} // namespace

// The stop class is the last one whose properties are written, not the first one left out:
// "Widgetish" still gives label, count and enabled but no objectName. Null goes on through
// QObject, which adds objectName.
TEST(XmlObjectStore, StopClassEndsTheClassChain)
{
    struct Case {
        const char *stopClass;
        std::set<QString> attributes;
    };
    const Case cases[] = {
        {"Panel", {"items", "ratio"}},
        {"Widgetish", {"items", "ratio", "label", "count", "enabled"}},
        {nullptr, {"items", "ratio", "label", "count", "enabled", "objectName"}},
    };
    Panel panel;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stopClass ? c.stopClass : "(null)");
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("root"));
        doc.appendChild(root);
        QDomElement element;
        // The new element is handed back through the fourth argument and is already appended to
        // root, as the parent check below shows.
        ASSERT_TRUE(XmlObject::store(doc, root, &panel, element, c.stopClass));
        EXPECT_EQ(element.tagName(), QStringLiteral("Panel"));
        EXPECT_EQ(element.parentNode(), root);
        EXPECT_EQ(attributeNames(element), c.attributes);
    }
}

// A list is stored as one attribute with a line feed between the items, so {"a", "", "b"} becomes
// "a\n\nb" and the empty item survives. An empty list gives an empty text and must come back as no
// items, not as one empty item.
TEST(XmlObjectStore, ValuesRoundTripThroughTheirTextForms)
{
    struct Case {
        const char *name;
        QStringList items;
        const char *text;
    };
    const Case cases[] = {
        {"two items", {"a", "b"}, "a\nb"},
        {"empty item kept", {"a", "", "b"}, "a\n\nb"},
        {"no items", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        panel.items = c.items;
        // Flag and number differ from what a new Panel holds, so the checks on the restored object
        // cannot pass by default.
        panel.enabled = false;
        panel.count = -12;
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("root"));
        doc.appendChild(root);
        // The shared null element stands in for a result the caller does not want; the stored
        // element is then fetched as the first child of root.
        XmlObject::store(doc, root, &panel, XmlObject::__null_dom_element, nullptr);
        const QDomElement e = root.firstChildElement();
        EXPECT_EQ(e.attribute(QStringLiteral("items")), QLatin1String(c.text));
        EXPECT_EQ(e.attribute(QStringLiteral("enabled")), QStringLiteral("false"));

        // Through the document text: Qt writes line feeds in attributes as references.
        QDomDocument reread;
        // If the line feeds were written raw, a parser would read them as blanks and two items
        // would come back as one.
        ASSERT_TRUE(reread.setContent(doc.toString(1)));
        Panel back;
        ASSERT_TRUE(XmlObject::restore(reread, reread.documentElement().firstChildElement(), &back));
        EXPECT_EQ(back.items, c.items);
        EXPECT_FALSE(back.enabled);
        EXPECT_EQ(back.count, -12);
        EXPECT_EQ(back.ratio, 0.5);
    }
}

// The comparison is exact and case matters: "TRUE", "1" and the empty text all set the property to
// false and do not leave it as it was.
TEST(XmlObjectStore, BooleanReadsTrueOnlyFromExactTrue)
{
    const struct {
        const char *text;
        bool value;
    } cases[] = {{"true", true}, {"false", false}, {"TRUE", false}, {"1", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QDomDocument doc;
        QDomElement e = doc.createElement(QStringLiteral("Widgetish"));
        e.setAttribute(QStringLiteral("enabled"), QLatin1String(c.text));
        Widgetish w;
        // Starts from the opposite value, so a restore that skipped the attribute would fail the
        // check.
        w.enabled = !c.value;
        ASSERT_TRUE(XmlObject::restore(doc, e, &w));
        EXPECT_EQ(w.enabled, c.value);
    }
}

// The tag name must be that of the object's own class. Widgetish is a base class of Panel, yet its
// element is refused and the label stays as it was.
TEST(XmlObjectStore, RestoreOfAnotherClassChangesNothing)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("Widgetish"));
    e.setAttribute(QStringLiteral("label"), QStringLiteral("changed"));
    Panel panel;
    EXPECT_FALSE(XmlObject::restore(doc, e, &panel));
    EXPECT_EQ(panel.label, QStringLiteral("default"));

    // A missing attribute keeps the property; a malformed number converts to what Qt gives.
    QDomElement p = doc.createElement(QStringLiteral("Panel"));
    p.setAttribute(QStringLiteral("count"), QStringLiteral("many"));
    EXPECT_TRUE(XmlObject::restore(doc, p, &panel));
    EXPECT_EQ(panel.label, QStringLiteral("default"));
    // "many" is no number, and Qt's conversion gives 0. That replaces the default of 3, so a
    // malformed value does not count as a missing one.
    EXPECT_EQ(panel.count, 0);
}

// Unknown classes survive a load-and-save cycle with their attributes and sub-elements.
TEST(XmlObjectTree, UnknownObjectsSurviveOrAreDropped)
{
    const QString text = QStringLiteral(
        "<!DOCTYPE Layout>\n<objects>\n"
        " <Panel label=\"top\" items=\"x&#xa;y\">\n"
        "  <Mystery zeta=\"1\" alpha=\"2\"><Widgetish label=\"deep\"/><Unheard/></Mystery>\n"
        "  <Widgetish count=\"9\"/>\n"
        " </Panel>\n"
        " <Stranger only=\"me\"/>\n"
        "</objects>\n");
    QObject owner;
    QList<QObject *> objects;
    // The last argument decides about unknown classes: false keeps them as UnknownObject, true, as
    // used further down, drops them.
    ASSERT_TRUE(XmlObject::restoreObjectsFromString(text, QStringLiteral("Layout"), factory, &owner, objects, false));
    ASSERT_EQ(objects.size(), 2);
    auto *panel = qobject_cast<Panel *>(objects[0]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->items, (QStringList{"x", "y"}));
    // value(0) gives null for an empty list, so a missing child ends in the assertion below and
    // not in an invalid access.
    auto *mystery = qobject_cast<XmlObject::UnknownObject *>(panel->children().value(0));
    ASSERT_NE(mystery, nullptr);
    EXPECT_EQ(mystery->tagName, QStringLiteral("Mystery"));
    // The input has zeta first; the keys come back sorted.
    EXPECT_EQ(mystery->attributes.keys(), (QStringList{"alpha", "zeta"}));
    EXPECT_EQ(mystery->objectName(), QStringLiteral("UnknownObject"));
    EXPECT_STREQ(mystery->metaObject()->className(), "XmlObject::UnknownObject");

    QString written;
    // A null class filter writes every object.
    ASSERT_TRUE(XmlObject::storeObjectsToString(written, QStringLiteral("Layout"), objects, nullptr));
    EXPECT_TRUE(written.startsWith(QStringLiteral("<!DOCTYPE Layout>")));
    // Known objects gain their remaining properties; unknown ones come back exactly.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(written));
    const QDomElement root = doc.documentElement();
    // Mystery comes back with just its own two attributes and without an objectName. The Widgetish
    // inside it is a real object made by the factory, so it is written with all its stored
    // properties.
    EXPECT_EQ(dumpDom(root.firstChildElement().firstChildElement(QStringLiteral("Mystery"))),
              QStringLiteral("<Mystery alpha=\"2\" zeta=\"1\"><Widgetish count=\"3\" enabled=\"true\" "
                             "label=\"deep\" objectName=\"\"/><Unheard/></Mystery>"));
    EXPECT_EQ(dumpDom(root.lastChildElement()), QStringLiteral("<Stranger only=\"me\"/>"));

    QObject owner2;
    QList<QObject *> kept;
    // Dropping an unknown element drops what is below it too: the Widgetish labelled "deep" goes
    // with Mystery, and Stranger disappears from the top level, which leaves one object.
    XmlObject::restoreObjectsFromString(text, QStringLiteral("Layout"), factory, &owner2, kept, true);
    ASSERT_EQ(kept.size(), 1);
    // findChildren searches all levels, so a "deep" Widgetish kept anywhere below the panel would
    // raise the count.
    EXPECT_EQ(kept[0]->findChildren<QObject *>().size(), 1); // only the Widgetish of count 9
}

// Just label and items differ from those of a new Panel, so they are the only attributes expected
// in the file.
TEST(XmlObjectTree, OptimizedWriterOmitsDefaults)
{
    QObject owner;
    auto *panel = new Panel(&owner);
    panel->label = QStringLiteral("changed");
    panel->items = QStringList{"a", "b"};
    auto *child = new Widgetish(panel);
    // Set explicitly, yet still omitted: what counts is the value, not whether it was assigned.
    child->count = 3; // the default
    // The panel owns the new object as its parent, so the pointer need not be kept.
    new XmlObject::UnknownObject(QStringLiteral("Mystery"), panel);

    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("objects.xml"));
    ASSERT_TRUE(XmlObject::storeObjectsToFileOptimized(path, QStringLiteral("Layout"), {panel}, factory, nullptr));
    EXPECT_EQ(canonical(QString::fromUtf8(readFile(path))),
              QStringLiteral("<objects><Panel items=\"a\nb\" label=\"changed\"><Widgetish/><Mystery/></Panel></objects>"));

    // Reading it back leaves the omitted properties at the defaults of the new objects.
    QObject owner2;
    QList<QObject *> objects;
    ASSERT_TRUE(XmlObject::restoreObjectsFromFile(path, QStringLiteral("Layout"), factory, &owner2, objects, false));
    ASSERT_EQ(objects.size(), 1);
    auto *back = qobject_cast<Panel *>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->label, QStringLiteral("changed"));
    EXPECT_EQ(back->items, (QStringList{"a", "b"}));
    EXPECT_EQ(back->ratio, 0.5);
}

// The file is read by a tool nobody here wrote: well-formed, with the line feeds kept.
TEST(XmlObjectTree, WrittenFileReadsBackWithXmllint)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    Panel panel;
    // An empty item in the middle and characters that need escaping, to be decoded by the other
    // parser.
    panel.items = QStringList{"first", "", "third & <last>"};
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("panel.xml"));
    ASSERT_TRUE(XmlObject::storeObjectsToFile(path, QStringLiteral("Layout"), {&panel}, nullptr));
    const ToolResult r = runTool(QStringLiteral("xmllint"),
                                 {QStringLiteral("--xpath"), QStringLiteral("string(/objects/Panel/@items)"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("first\n\nthird & <last>\n")); // xmllint ends the line
}

// The filter accepts derived classes. An object that fails it is left out with everything below
// it, even children that would pass on their own.
TEST(XmlObjectTree, ClassFilterSkipsWholeSubtrees)
{
    QObject plain;
    auto *panel = new Panel(&plain);
    new Widgetish(panel);
    QObject top;
    auto *w = new Widgetish(&top);
    new Panel(w);
    QString text;
    XmlObject::storeObjectsToString(text, QStringLiteral("T"), {&plain, w}, "Widgetish");
    // plain is no Widgetish, so its Panel goes with it.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    const QDomElement root = doc.documentElement();
    ASSERT_EQ(root.childNodes().count(), 1);
    EXPECT_EQ(root.firstChildElement().tagName(), QStringLiteral("Widgetish"));
    EXPECT_EQ(root.firstChildElement().firstChildElement().tagName(), QStringLiteral("Panel"));
}

// Each case must throw an HException with the exact message and leave both the result list and the
// parent empty, so that a caller has nothing to clean up after a failure.
TEST(XmlObjectDocument, FailuresThrowAndCreateNothing)
{
    QTemporaryDir tmp;
    const QString other = tmp.filePath(QStringLiteral("other.xml"));
    // Well-formed and with an "objects" root, so the document type is the only reason to refuse
    // it.
    writeFile(other, "<!DOCTYPE Other>\n<objects><Panel/></objects>\n");
    const QString broken = tmp.filePath(QStringLiteral("broken.xml"));
    // The end tag does not match the open Panel. "<objects>" and "<Panel>" fill 16 columns and
    // "</objects>" ten more, which gives the column 26 expected below.
    writeFile(broken, "<!DOCTYPE Layout>\n<objects><Panel></objects>\n");
    const QString missing = tmp.filePath(QStringLiteral("missing.xml"));
    const QString unwritable = tmp.filePath(QStringLiteral("no-dir/out.xml"));

    struct Case {
        const char *name;
        // Gets the list to fill and the parent for new objects; the writing case uses neither.
        std::function<void(QList<QObject *> &, QObject *)> run;
        QString message;
    };
    const Case cases[] = {
        {"other type",
         [&](QList<QObject *> &l, QObject *p) { XmlObject::restoreObjectsFromFile(other, "Layout", factory, p, l, false); },
         "Cannot load " + other + ".<p>The document is not of type Layout."},
        {"missing file",
         [&](QList<QObject *> &l, QObject *p) { XmlObject::restoreObjectsFromFile(missing, "Layout", factory, p, l, false); },
         "Cannot open " + missing + " for reading"},
        {"broken file",
         [&](QList<QObject *> &l, QObject *p) { XmlObject::restoreObjectsFromFile(broken, "Layout", factory, p, l, false); },
         broken + ":2:26: Opening and ending tag mismatch."},
        {"broken text",
         [&](QList<QObject *> &l, QObject *p) { XmlObject::restoreObjectsFromString("<objects>", "Layout", factory, p, l, false); },
         "Premature end of document. line: 1 column: 9"},
        {"unwritable",
         [&](QList<QObject *> &, QObject *) { XmlObject::storeObjectsToFile(unwritable, "Layout", {}, nullptr); },
         "Cannot open " + unwritable + " for writing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QObject parent;
        QList<QObject *> objects;
        try {
            c.run(objects, &parent);
            // Reached only if the call returned, which is a failure in every case here.
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_TRUE(objects.isEmpty());
        // Checked apart from the list, as objects could have been created under the parent without
        // being listed.
        EXPECT_TRUE(parent.children().isEmpty());
    }

    // A document without "objects" is no error and gives no objects.
    QList<QObject *> none;
    QObject parent;
    // The text names no document type either, and that alone does not make it fail: the type error
    // above comes from a document that names another one.
    EXPECT_TRUE(XmlObject::restoreObjectsFromString("<other><Panel/></other>", "Layout", factory, &parent, none, false));
    EXPECT_TRUE(none.isEmpty());
}

#include "XmlObjectTest.moc"
