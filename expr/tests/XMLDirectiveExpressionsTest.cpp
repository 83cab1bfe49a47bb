// XML directives whose conditions, defines and loop bounds are expressions, evaluated by the
// expression library's evaluator as the programs install it: the processed tree and the
// warnings of the foundation's directive fixtures, byte for byte.
#include "expr/SimpleExpressionParser.h"

#include "foundation/ConstantEvaluator.h"
#include "foundation/Pool.h"
#include "foundation/XMLPP2.h"
#include "foundation/tests/XMLDirectiveSupport.h"
#include "foundation/tests/XMLSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

const QString &W = kDirectiveWarning;
using Reader = DirectiveReader;

QString dir()
{
    return sourcePath(QStringLiteral("foundation/tests/data/xmlpp/own"));
}

QStringList shown(const QStringList &warnings)
{
    return shownWarnings(warnings, dir());
}

} // namespace

TEST(XMLDirectiveExpressions, FixturesGiveTreeAndWarnings)
{
    SimpleExpressionParser::install();
    ASSERT_NE(constantEvaluator, nullptr);
    struct Case {
        const char *file;
        const char *macros;
        bool expandAll;
        const char *tree;
        QStringList warnings;
    };
    const Case cases[] = {
        // A plain number is no condition value; an empty or absent expression keeps the element.
        {"ifex.xml", "V=3", false, "r[a ifex{expression=}[e] ifex[f] g]", {}},
        {"define.xml", "", true,
         "r[use{plain=p,dec=255,hex=0xFF,wide=0x23456789,sum=256,bad=$(bad)} g[in{v=1}] out{v=$(inner)}]",
         {W + "cannot evaluate expression=\"junk(\" in <define name=\"bad\"> in file DATA/define.xml line:7",
          W + "missing name in <define>", W + "missing value or expression in <define>"}},
        {"for.xml", "", false,
         "r[reg{name=RA,n=0,hex=0x0,ap=256,aphex=0x100,other=$(OTHER)}"
         " reg{name=RB,n=1,hex=0x1,ap=260,aphex=0x104,other=$(OTHER)}"
         " reg{name=RC,n=2,hex=0x2,ap=264,aphex=0x108,other=$(OTHER)}"
         " k{v=10,ap=18}[sub{i=10}] k{v=13,ap=24}[sub{i=13}] thirteen"
         " a{m=0} a{m=1} w{v=0x0} w{v=0x80000000}]",
         {W + "<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">",
          W + "<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">",
          W + "<for index=\"z\"> never ends (incr is 0); no copies made"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Reader reader;
        Pool *before = Pool::currentPool();
        ASSERT_TRUE(reader.load(dir() + QLatin1Char('/') + QLatin1String(c.file), QLatin1String(c.macros),
                                c.expandAll))
            << reader.errorText();
        EXPECT_EQ(Pool::currentPool(), before);
        EXPECT_EQ(dumpXML(reader.root()), c.tree);
        EXPECT_EQ(shown(reader.warnings), c.warnings);
    }
}
