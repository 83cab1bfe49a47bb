// The package lists as the package system reads them at start-up (installed_packages.xml and
// available_packages.xml, both from the input) and every page it builds from them: any bytes
// load or are refused, and no nesting runs the readers or the page builders out of stack.
#include "foundation/MacroSystem.h"
#include "ide/packages/PackageSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    static MacroSystem macros;
    macroSystem = &macros;
    const QString directory = fuzz::scratchPath("packages");
    QDir().mkpath(directory + QStringLiteral("/packages"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzz::writeScratch("packages/packages/available_packages.xml", bytes);
    // The installed list includes the same file as a description.
    fuzz::writeScratch("packages/packages/installed_packages.xml",
                       QByteArray("<packages><include filename=\"available_packages.xml\"/></packages>"));
    PackageSystem system;
    system.setPackageDirectory(directory);
    QString html, title;
    system.getDynamicHtmlContent(QUrl(QStringLiteral("dynamic://packages/all")), html, title);
    system.getDynamicHtmlContent(QUrl(QStringLiteral("dynamic://packages")), html, title);
    for (const PackageSystemPackageInfo *p : system.packages.byName) {
        fuzz::check(!p->name.isEmpty(), "a package without a name entered the list");
        for (const char *page : {"docs/", "status/", "preinstall/"}) {
            QUrl url(QStringLiteral("dynamic://packages/"));
            url.setPath(QLatin1Char('/') + QLatin1String(page) + p->name);
            system.getDynamicHtmlContent(url, html, title);
        }
        if (html.size() > (16 << 20))
            html.clear();
    }
    macroSystem = nullptr;
    return 0;
}
