/*
 * Renders widgets into transparent images for counting colours or saving, and sets the global
 * pointers guiBuilder and environment for the length of a test. Each scope object owns what its
 * global points to and clears the global as it ends. Scopes of one kind must therefore not
 * overlap, since the inner one's end would leave the outer without its global.
 */
#include "WidgetSupport.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace dravo::test {

QImage paintWidget(QWidget *widget)
{
    widget->ensurePolished();
    if (widget->size().isEmpty())
        widget->resize(widget->sizeHint());
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void renderToFile(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("DRAVO_RENDER_DIR");
    if (!dir.isEmpty())
        paintWidget(widget).save(dir + QLatin1Char('/') + name);
}

int countColour(const QImage &image, const QColor &colour, const QRect &area)
{
    // A rectangle outside the image gives an empty r with bottom() below top(), so the count is 0.
    const QRect r = area.isNull() ? image.rect() : area.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFFu) == (colour.rgb() & 0xFFFFFFu);
    return n;
}

CatalogueScope::CatalogueScope(const QByteArray &definition)
{
    // Removed when the constructor returns, so the file exists only during load().
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ombrel.xml"));
    writeFile(path, definition);
    m_builder = std::make_unique<GUIBuilder>();
    EXPECT_TRUE(m_builder->load(path)) << m_builder->errorText().toStdString();
    guiBuilder = m_builder.get();
}

CatalogueScope::~CatalogueScope()
{
    guiBuilder = nullptr;
    stringProvider = nullptr;
}

SettingsScope::SettingsScope()
{
    EXPECT_TRUE(m_root.isValid());
    setRootUserDataDir(m_root.path());
    m_settings = std::make_unique<EnvironmentSettings>();
    environment = m_settings.get();
}

SettingsScope::~SettingsScope()
{
    environment = nullptr;
    // Destroyed while the temporary directory is still the user data root; m_root itself goes
    // after this body.
    m_settings.reset();
    setRootUserDataDir(QString());
}

} // namespace dravo::test
