// Elements far larger than usual: many attributes on one element, many children of one parent.
// Each input is large enough that an operation whose cost grows with the square of the element's
// size runs for minutes instead of well under a second.
#include "foundation/XMLDocument.h"
#include "foundation/tests/XMLSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string attributesOf(const XMLElement *e)
{
    std::string out;
    for (const XMLAttribute &a : e->getAttributeList())
        out += std::string(a.name) + "=" + (a.value ? a.value : "(null)") + ",";
    return out;
}

// Sets the attributes in the current pool (names and values are copied into it).
void set(XMLElement *e, const std::string &name, const std::string &value)
{
    e->setAttribute(XMLNode::mkString(name.c_str()), XMLNode::mkString(value.c_str()));
}

} // namespace

// Repeated names keep their first place and take the last value, removed names can be added
// again (at the end), whether the element holds a handful of attributes or many.
TEST(XMLLargeElement, AttributesKeepOrderAndUniqueNamesAtEverySize)
{
    for (int count : {1, 2, 31, 32, 33, 34, 100, 5000}) {
        SCOPED_TRACE(count);
        XMLDocument document;
        Pool *previous = Pool::setCurrentPool(&document);
        XMLElement *e = document.mkXMLElement("e");
        std::vector<std::string> names, values;
        for (int i = 0; i < count; ++i) {
            names.push_back("n" + std::to_string(i));
            values.push_back("v" + std::to_string(i));
            set(e, names.back(), values.back());
        }
        // Every name again, from a separate copy of its bytes: the value changes in place.
        for (int i = 0; i < count; i += 3) {
            values[i] = "w" + std::to_string(i);
            set(e, names[i], values[i]);
        }
        // First, middle and last go; the middle one comes back at the end.
        const int middle = count / 2;
        for (int i : {count - 1, middle, 0})
            e->removeAttribute(names[i].c_str());
        for (int i : {0, middle, count - 1}) {
            EXPECT_FALSE(e->hasAttribute(names[i].c_str())) << names[i];
            EXPECT_EQ(e->attribute(names[i].c_str()), nullptr) << names[i];
        }
        set(e, names[middle], "back");
        set(e, names[middle], "again");
        e->removeAttribute("absent");

        std::string expected;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (i == 0 || i == middle || i == count - 1)
                continue;
            expected += names[i] + "=" + values[i] + ",";
            ++kept;
            EXPECT_STREQ(e->attribute(names[i].c_str()), values[i].c_str());
        }
        expected += names[middle] + "=again,";
        EXPECT_EQ(attributesOf(e), expected);
        EXPECT_EQ(e->getAttributeList().size(), kept + 1);
        EXPECT_STREQ(e->attribute(names[middle].c_str()), "again");

        XMLNode *copy = document.cloneNode(e, nullptr);
        EXPECT_EQ(attributesOf(copy->toElement()), expected);
        Pool::setCurrentPool(previous);
    }
}

// One element with 400,000 attributes (a file of about 6 MB), some names written twice.
TEST(XMLLargeElement, ElementWithVeryManyAttributesLoads)
{
    const int count = 400000;
    std::string text = "<e";
    std::string expected;
    std::vector<std::string> values(count);
    for (int i = 0; i < count; ++i) {
        values[i] = std::to_string(i);
        text += " a" + std::to_string(i) + "=\"" + values[i] + "\"";
        if (i % 997 == 996) {
            const int again = i / 2;
            values[again] = "r" + std::to_string(i);
            text += " a" + std::to_string(again) + "=\"" + values[again] + "\"";
        }
    }
    text += "/>";
    for (int i = 0; i < count; ++i)
        expected += "a" + std::to_string(i) + "=" + values[i] + ",";

    XMLDocument document;
    ASSERT_TRUE(document.loadFromBuffer(text.data(), text.size())) << document.errorText();
    const XMLElement *e = document.rootElement();
    ASSERT_TRUE(e);
    EXPECT_EQ(attributesOf(e), expected);
    EXPECT_STREQ(e->attribute("a0"), values[0].c_str());
    EXPECT_STREQ(e->attribute("a200001"), values[200001].c_str());
    EXPECT_FALSE(e->hasAttribute("a400000"));

    Pool *previous = Pool::setCurrentPool(&document);
    XMLNode *copy = document.cloneNode(e, nullptr);
    Pool::setCurrentPool(previous);
    EXPECT_EQ(attributesOf(copy->toElement()), expected);
}

namespace {

std::string childrenOf(const XMLNode *parent)
{
    std::string out;
    for (const XMLNode *c = parent->firstChild(); c; c = c->nextSibling()) {
        out += c->toElement()->tagName();
        out += c->parent() == parent ? " " : "(wrong parent) ";
    }
    return out;
}

} // namespace

// Nodes replaced or removed keep their links; removing them again, or removing their old
// neighbours, changes only what is still a child.
TEST(XMLLargeElement, RemovalAfterEveryKindOfLink)
{
    XMLDocument document;
    ASSERT_TRUE(document.loadFromString("<r><a/><b/><c/><d/></r>"));
    Pool *previous = Pool::setCurrentPool(&document);
    XMLNode *r = document.root();
    XMLElement *b = r->firstChildElement("b");
    XMLElement *c = r->firstChildElement("c");
    XMLElement *x = document.mkXMLElement("x");
    r->replaceChild(b, x);
    r->removeChild(b); // no longer a child
    EXPECT_EQ(childrenOf(r), "a x c d ");
    r->removeChild(c);
    r->removeChild(c);
    EXPECT_EQ(childrenOf(r), "a x d ");
    EXPECT_EQ(c->nextSibling()->toElement()->tagName(), std::string("d")) << "keeps its links";
    XMLElement *p = document.mkXMLElement("p");
    XMLElement *q = document.mkXMLElement("q");
    p->setNextSibling(q);
    r->reparentChildrenAfter(x, p);
    r->prependChild(c);
    EXPECT_EQ(childrenOf(r), "c a x p q d ");
    for (const char *tag : {"q", "x", "c", "d"})
        r->removeChild(r->firstChildElement(tag));
    EXPECT_EQ(childrenOf(r), "a p ");
    Pool::setCurrentPool(previous);
}

// A parent of 200,000 children, made by each way of linking children, loses them one at a
// time from the back, the order in which a search from the front costs the most.
TEST(XMLLargeElement, ParentWithVeryManyChildrenLosesThemFromTheBack)
{
    const int count = 200000;
    std::string text = "<r>";
    for (int i = 0; i < count; ++i)
        text += "<c" + std::to_string(i) + "/>";
    text += "</r>";

    XMLDocument document;
    ASSERT_TRUE(document.loadFromBuffer(text.data(), text.size())) << document.errorText();
    Pool *previous = Pool::setCurrentPool(&document);
    std::vector<XMLElement *> parsed;
    for (XMLElement *e = document.rootElement()->firstChildElement(); e; e = e->nextSiblingElement())
        parsed.push_back(e);
    ASSERT_EQ(parsed.size(), std::size_t(count));
    auto fresh = [&](int i) { return document.mkXMLElement(parsed[std::size_t(i)]->tagName()); };

    struct Case {
        const char *name;
        std::function<XMLNode *(std::vector<XMLNode *> &)> build; // fills the children in order
    };
    const Case cases[] = {
        {"parsed", [&](std::vector<XMLNode *> &children) {
             children.assign(parsed.begin(), parsed.end());
             return document.root();
         }},
        {"appended as one chain", [&](std::vector<XMLNode *> &children) {
             XMLNode *r = document.mkXMLElement("r");
             for (int i = 0; i < count; ++i) {
                 children.push_back(fresh(i));
                 if (i)
                     children[std::size_t(i) - 1]->setNextSibling(children.back());
             }
             r->appendChild(children.front());
             return r;
         }},
        {"prepended", [&](std::vector<XMLNode *> &children) {
             XMLNode *r = document.mkXMLElement("r");
             children.resize(std::size_t(count));
             for (int i = count - 1; i >= 0; --i)
                 r->prependChild(children[std::size_t(i)] = fresh(i));
             return r;
         }},
        {"inserted after one another", [&](std::vector<XMLNode *> &children) {
             XMLNode *r = document.mkXMLElement("r");
             for (int i = 0; i < count; ++i) {
                 XMLNode *n = fresh(i);
                 r->reparentChildrenAfter(children.empty() ? nullptr : children.back(), n);
                 children.push_back(n);
             }
             return r;
         }},
        {"replaced", [&](std::vector<XMLNode *> &children) {
             XMLNode *r = document.mkXMLElement("r");
             for (int i = count - 1; i >= 0; --i)
                 r->prependChild(fresh(i));
             for (XMLNode *c = r->firstChild(); c; c = c->nextSibling())
                 children.push_back(c);
             for (std::size_t i = 0; i < children.size(); ++i) {
                 XMLNode *n = fresh(int(i));
                 r->replaceChild(children[i], n);
                 children[i] = n;
             }
             return r;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<XMLNode *> children;
        XMLNode *r = c.build(children);
        // Every odd one from the back, then the rest from the back.
        for (int i = count - 1; i >= 0; --i)
            if (i % 2)
                r->removeChild(children[std::size_t(i)]);
        std::string expected;
        for (int i = 0; i < count; i += 2)
            expected += "c" + std::to_string(i) + " ";
        ASSERT_EQ(childrenOf(r), expected);
        for (int i = count - 2; i >= 0; i -= 2)
            r->removeChild(children[std::size_t(i)]);
        EXPECT_EQ(r->firstChild(), nullptr);
    }
    Pool::setCurrentPool(previous);
}
