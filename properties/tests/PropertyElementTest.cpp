// Property classes read from property elements of XML files.
#include "properties/PropertyClass.h"

#include "PropertySupport.h"

#include "foundation/XMLDocument.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dravo::test;

namespace {

// Each property element of the fixture file becomes one class, in document order, so classes[0]
// matches property[1] in the XPath expressions.
class PropertyElements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.load(dataPath("properties.xml").toLocal8Bit().constData()))
            << document.errorText();
        for (XMLElement *e = document.rootElement()->firstChildElement("property"); e;
             e = e->nextSiblingElement("property"))
            classes.push_back(std::make_unique<PropertyClass>(e));
        // The tests index classes[0] to classes[4] without a check. A fatal failure in SetUp keeps
        // the test body from running, so a short file cannot lead to an access past the end.
        ASSERT_EQ(classes.size(), 5u);
    }

    // An attribute of the n-th property element (1-based) as xmllint decodes it.
    static QString xmllintAttribute(int n, const char *name)
    {
        // XPath string() gives an empty text for a missing attribute too, so this helper cannot
        // tell missing from empty; the tests check null-ness separately.
        const ToolResult r = runTool(
            "xmllint", {"--xpath", QStringLiteral("string(/properties/property[%1]/@%2)")
                                       .arg(n)
                                       .arg(QLatin1String(name)),
                        dataPath("properties.xml")});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        // One newline is removed, the one xmllint prints after the result, so a newline that ends
        // the attribute itself would survive.
        QByteArray out = r.out;
        if (out.endsWith('\n'))
            out.chop(1);
        return QString::fromUtf8(out);
    }

    // Declared before classes, so the document is destroyed after the objects that were built from
    // its elements.
    XMLDocument document;
    std::vector<std::unique_ptr<PropertyClass>> classes;
};

} // namespace

TEST_F(PropertyElements, AllAttributesAsXmllintReadsThem)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const PropertyClass &c = *classes[0];
    EXPECT_EQ(c.saveName(), xmllintAttribute(1, "name"));
    EXPECT_EQ(c.group(), xmllintAttribute(1, "group"));
    EXPECT_EQ(c.shortDescription(), xmllintAttribute(1, "short"));
    EXPECT_EQ(c.longDescription(), xmllintAttribute(1, "long"));
    // The fixed text pins the decoding without relying on xmllint: angle brackets and a non-ASCII
    // letter must arrive as plain characters.
    EXPECT_EQ(c.longDescription(), QString::fromUtf8("Selects the <core> to build for: \u00e4"));
    EXPECT_EQ(c.defaultValue(), xmllintAttribute(1, "default"));
    EXPECT_EQ(c.specialValueText(), xmllintAttribute(1, "specialvalue"));
    EXPECT_EQ(c.type(), PropertyClass::IntegerRange);
    EXPECT_EQ(c.minimum(), 1);
    // Limits are read as unsigned 32-bit numbers and held in an int, so 4294967295 comes out as
    // -1.
    EXPECT_EQ(c.maximum(), -1); // all 32 bits set
    EXPECT_EQ(c.enumerates(), (QStringList{"ARM7", "ARM9"}));
    // No attribute for these: page and suffix empty, flags as constructed.
    EXPECT_TRUE(c.page().isEmpty());
    EXPECT_TRUE(c.suffix().isEmpty());
    EXPECT_TRUE(c.dialogDescription().isNull());
    EXPECT_FALSE(c.readOnly());
    EXPECT_TRUE(c.perConfiguration());
}

TEST_F(PropertyElements, BadTypesAndLimitsAndNullVersusEmpty)
{
    const PropertyClass &lower = *classes[1];
    EXPECT_EQ(lower.type(), PropertyClass::Boolean); // "integer" is not a type name
    // These choices follow from the fallback to Boolean, not from the element.
    EXPECT_EQ(lower.enumerates(), (QStringList{"No", "Yes"}));
    EXPECT_TRUE(lower.defaultValue().isEmpty());
    EXPECT_FALSE(lower.defaultValue().isNull()); // empty attribute, not a missing one

    const PropertyClass &noType = *classes[2];
    EXPECT_EQ(noType.type(), PropertyClass::Boolean);
    EXPECT_TRUE(noType.defaultValue().isNull()); // no "default", and no "No" either
    EXPECT_EQ(noType.minimum(), 0);              // a sign is not an unsigned number
    EXPECT_EQ(noType.maximum(), 0);              // beyond 32 bits
    EXPECT_TRUE(noType.group().isNull());
    EXPECT_TRUE(noType.specialValueText().isNull());

    const PropertyClass &hex = *classes[3];
    EXPECT_EQ(hex.type(), PropertyClass::IntegerHex);
    EXPECT_EQ(hex.minimum(), 0);
    EXPECT_EQ(hex.maximum(), 0);

    const PropertyClass &unnamed = *classes[4];
    EXPECT_TRUE(unnamed.saveName().isNull());
    EXPECT_EQ(unnamed.type(), PropertyClass::Custom);
    for (const QString &t : {unnamed.group(), unnamed.shortDescription(),
                             unnamed.longDescription()}) {
        // Present but empty attributes must stay apart from missing ones, and isEmpty alone would
        // accept both.
        EXPECT_TRUE(t.isEmpty());
        EXPECT_FALSE(t.isNull());
    }

    // The cast selects the constructor that takes an element. A null element gives a nameless
    // Boolean class.
    const PropertyClass none(static_cast<const XMLElement *>(nullptr));
    EXPECT_EQ(none.type(), PropertyClass::Boolean);
    EXPECT_TRUE(none.saveName().isNull());
}
