// Disabled icons: the silhouette rule against an ImageMagick recipe of the same rule, and the
// factory's choice of which pixmaps it makes.
#include "ui/toolkit/styles/OmbrelIconFactory.h"

#include "foundation/images/ImageGetters.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

using namespace dravo::test;

namespace {

// ImageMagick: dark where the source is fully opaque and neither white nor silver, transparent
// black elsewhere.
QString magickSilhouette(const QString &in, const QString &out, const QColor &dark, const QString &dir)
{
    const QString convert = findTool(QStringLiteral("convert"));
    // Problems come back as text and an empty string means success, so the caller can print the
    // reason in its own assertion.
    if (convert.isEmpty())
        return QStringLiteral("convert is missing (scripts/install-deps installs imagemagick)");
    const QString opaque = dir + QStringLiteral("/opaque.png");
    const QString coloured = dir + QStringLiteral("/coloured.png");
    const QString mask = dir + QStringLiteral("/mask.png");
    // The steps build on each other's files. Multiplying the two black and white images leaves
    // white only where both conditions hold, and that mask becomes the alpha of a tile in the dark
    // colour. The tolerance 0.001 is below one 8-bit step (1/255 is about 0.0039), so 191 does not
    // pass for 192. The last step also turns the colour under transparent pixels black, so that
    // they equal a pixel value of 0.
    const QList<QStringList> steps = {
        // alpha == 255 -> white
        {in, QStringLiteral("-alpha"), QStringLiteral("extract"), QStringLiteral("-fx"), QStringLiteral("u==1?1:0"), opaque},
        // neither white nor silver -> white
        {in, QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-fx"),
         QStringLiteral("(abs(u.r-1)<0.001&&abs(u.g-1)<0.001&&abs(u.b-1)<0.001)||"
                        "(abs(u.r-192/255)<0.001&&abs(u.g-192/255)<0.001&&abs(u.b-192/255)<0.001)?0:1"),
         QStringLiteral("-colorspace"), QStringLiteral("gray"), coloured},
        {opaque, coloured, QStringLiteral("-compose"), QStringLiteral("multiply"), QStringLiteral("-composite"), mask},
        {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(QImage(in).width()).arg(QImage(in).height()),
         QStringLiteral("xc:") + dark.name(), mask, QStringLiteral("-alpha"), QStringLiteral("off"),
         QStringLiteral("-compose"), QStringLiteral("copy_opacity"), QStringLiteral("-composite"),
         QStringLiteral("-background"), QStringLiteral("black"), QStringLiteral("-alpha"), QStringLiteral("background"),
         QStringLiteral("PNG32:") + out},
    };
    for (const QStringList &args : steps) {
        const ToolResult r = runTool(convert, args);
        // Stops at the first failure, as a later step would read a file that was not written or is
        // left from an earlier call.
        if (r.exitCode != 0)
            return QStringLiteral("convert %1: %2").arg(args.join(u' '), QString::fromUtf8(r.err));
    }
    return QString();
}

// The edge cases drawn by hand: partial alpha, exact silver, near-silver, white, black.
QImage handDrawn()
{
    QImage image(8, 4, QImage::Format_ARGB32);
    // Pixels not set below stay opaque white, which the rule makes transparent.
    image.fill(qRgba(255, 255, 255, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(192, 192, 192, 255));
    // One step off silver in a single channel is enough to count as coloured.
    image.setPixel(2, 0, qRgba(191, 192, 192, 255));
    // Alpha 254 is one short of opaque, so this pixel drops out in spite of its dark colour.
    image.setPixel(3, 0, qRgba(40, 80, 120, 254));
    image.setPixel(4, 0, qRgba(0, 0, 0, 0));
    image.setPixel(5, 0, qRgba(255, 255, 254, 255));
    image.setPixel(6, 1, qRgba(192, 192, 193, 255));
    image.setPixel(7, 3, qRgba(10, 10, 10, 128));
    return image;
}

// Sends each icon through the factory and through the ImageMagick recipe with the same dark
// colour, then asks for a difference of zero pixels.
TEST(IconFactory, SilhouetteEqualsImageMagickRecipe)
{
    const QString compare = findTool(QStringLiteral("compare"));
    ASSERT_FALSE(compare.isEmpty()) << "compare is missing (scripts/install-deps installs imagemagick)";
    struct Case {
        const char *name;
        QImage icon;
    };
    const Case cases[] = {
        {"hand drawn", handDrawn()},
        {"EditCut", getEditCutPixmap()->toImage()},
        {"FileOpen", getFileOpenPixmap()->toImage()},
        {"DebugStop", getDebugStopPixmap()->toImage()},
        {"ProjectBuild", getProjectBuildPixmap()->toImage()},
        {"Alphabet strip", getAlphabetPixmap()->toImage()},
    };
    // Two colours show that the silhouette follows the palette's Dark entry and is not a fixed
    // grey.
    const QColor darks[] = {QColor(128, 128, 128), QColor(10, 36, 106)};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        for (const QColor &dark : darks) {
            SCOPED_TRACE(testing::Message() << c.name << " " << dark.name().toStdString());
            const QString in = dir.filePath(QStringLiteral("in.png"));
            const QString ours = dir.filePath(QStringLiteral("ours.png"));
            const QString theirs = dir.filePath(QStringLiteral("theirs.png"));
            // The recipe reads this file while the factory gets the image in memory. ARGB32 keeps
            // the alpha channel, on which half of the rule depends.
            ASSERT_TRUE(c.icon.convertToFormat(QImage::Format_ARGB32).save(in));
            QPalette palette;
            palette.setColor(QPalette::Dark, dark);
            const QPixmap disabled = OmbrelIconFactory::generateDisabledPixmap(QPixmap::fromImage(c.icon), palette);
            ASSERT_TRUE(disabled.toImage().convertToFormat(QImage::Format_ARGB32).save(ours));
            // The file names are reused in each round, so a failed recipe has to end the test
            // here; otherwise compare could read the result of the round before.
            const QString failed = magickSilhouette(in, theirs, dark, dir.path());
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
            // AE counts the pixels that differ, and "null:" discards the difference image. compare
            // prints the count on the error stream, hence the check of err, and exits with 0 for
            // equal images.
            const ToolResult r = runTool(compare, {QStringLiteral("-metric"), QStringLiteral("AE"), ours, theirs,
                                                   QStringLiteral("null:")});
            EXPECT_EQ(r.err.trimmed(), "0") << r.err.toStdString();
            EXPECT_EQ(r.exitCode, 0);
        }
    }
}

TEST(IconFactory, RuleOnTheEdgeCases)
{
    // Checks the same drawing without ImageMagick, so a broken rule shows up by coordinate. The
    // dark colour (1, 2, 3) appears nowhere in the source, so it can't be a pixel passed through.
    const QImage out = OmbrelIconFactory::generateDisabledImage(handDrawn(), QColor(1, 2, 3));
    const QRgb dark = qRgba(1, 2, 3, 255);
    struct Case {
        int x, y;
        QRgb expected;
    };
    // An expected 0 is transparent black. Silver at (1, 0), alpha 254 at (3, 0) and the white fill
    // at (0, 3) give it; the near-silver (2, 0) and near-white (5, 0) turn dark.
    const Case cases[] = {
        {0, 0, dark}, {1, 0, 0}, {2, 0, dark}, {3, 0, 0}, {4, 0, 0},
        {5, 0, dark}, {6, 1, dark}, {7, 3, 0}, {0, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(out.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(IconFactory, MakesOnlyDisabledOffPixmaps)
{
    OmbrelIconFactory factory;
    QPixmap normal(16, 16);
    normal.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is copied into the icon; a pixmap
        // should not be shared while it is being painted on.
        QPainter p(&normal);
        p.fillRect(4, 4, 8, 8, Qt::black);
    }
    const QIcon icon(normal);
    QWidget main;
    QPalette palette = main.palette();
    // An unusual Dark colour proves that the factory takes its palette from the main widget set
    // below.
    palette.setColor(QPalette::Dark, QColor(90, 20, 20));
    main.setPalette(palette);
    OmbrelIconFactory::setMainWidget(&main);

    const QPixmap disabled = factory.createPixmap(icon, QSize(16, 16), QIcon::Disabled, QIcon::Off);
    ASSERT_FALSE(disabled.isNull());
    const QImage image = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
    // (8, 8) lies in the black square from 4 to 11 and turns dark; (1, 1) is white and becomes
    // transparent.
    EXPECT_EQ(image.pixel(8, 8), qRgba(90, 20, 20, 255));
    EXPECT_EQ(image.pixel(1, 1), 0u);
    // A null pixmap means the factory made nothing. That is the answer for Disabled with On, for
    // the other modes, and for an icon without any pixmap to start from.
    EXPECT_TRUE(factory.createPixmap(icon, QSize(16, 16), QIcon::Disabled, QIcon::On).isNull());
    EXPECT_TRUE(factory.createPixmap(icon, QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
    EXPECT_TRUE(factory.createPixmap(icon, QSize(16, 16), QIcon::Active, QIcon::Off).isNull());
    EXPECT_TRUE(factory.createPixmap(QIcon(), QSize(16, 16), QIcon::Disabled, QIcon::Off).isNull());

    // Through the installed factory; without one Qt's own disabled pixmap.
    OmbrelIconFactory::installDefaultFactory(&factory);
    // With the factory installed, the static call must give the same image as the direct call
    // above.
    EXPECT_EQ(OmbrelIconFactory::pixmap(icon, QSize(16, 16), QIcon::Disabled, QIcon::Off).toImage(), disabled.toImage());
    // The factory is a local object, so it is taken out before it goes out of scope, which also
    // sets up the check without one.
    OmbrelIconFactory::installDefaultFactory(nullptr);
    EXPECT_NE(OmbrelIconFactory::pixmap(icon, QSize(16, 16), QIcon::Disabled, QIcon::Off).toImage()
                  .convertToFormat(QImage::Format_ARGB32).pixel(8, 8),
              qRgba(90, 20, 20, 255));
    // The main widget is static state shared with other tests and points to a local widget, so it
    // is cleared before that widget is destroyed.
    OmbrelIconFactory::setMainWidget(nullptr);
}

} // namespace
