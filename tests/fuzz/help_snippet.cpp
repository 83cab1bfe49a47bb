// The global find's snippet of a help page as it reads the page's bytes, against the snippet of
// the page's text: any bytes give the same snippet, read whole or from their first bytes (which
// give either that snippet or none).
#include "ide/help/model/HelpIndex.h"
#include "tests/fuzz/FuzzSupport.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    // The snippet of the text goes by regular expressions, slow on long pages.
    if (size > 4096)
        return 0;
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = size ? qsizetype(data[0]) * qsizetype(size) / 256 : 0;
    for (const QString &key : {QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("e t"), QStringLiteral("caf\u00e9")}) {
        const QString expected = HelpIndex::snippet(QString::fromUtf8(page), key);
        fuzz::check(HelpIndex::snippetOfUtf8(page, key) == expected, "the snippet of the bytes is not the snippet of the text",
                    key.toUtf8());
        const std::optional<QString> first = HelpIndex::snippetOfUtf8Prefix(QByteArrayView(page).first(cut), key);
        fuzz::check(!first || *first == expected, "the snippet of the first bytes is not the page's", key.toUtf8());
    }
    return 0;
}
