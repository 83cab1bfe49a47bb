// The text codecs of Qt's compatibility module: the encodings offered for text files and the
// locale's encoding for files of earlier versions. The module is opened on first use rather than
// linked, so that the programs which never ask (most of them, whenever they only print their
// usage) do not map and relocate it at every start.
#include "foundation/TextUtils.h"

#include <QTextCodec>

#include <algorithm>
#include <climits>

#include <dlfcn.h>

namespace {

// The two entry points used; every other call (mibEnum, convertToUnicode through the inline
// toUnicode) is virtual and needs no symbol. Null when the module cannot be opened.
struct CodecModule
{
    QTextCodec *(*codecForName)(const QByteArray &) = nullptr;
    QTextCodec *(*codecForLocale)() = nullptr;
};

const CodecModule &codecModule()
{
    static const CodecModule module = [] {
        CodecModule m;
        // Never closed: the codecs it creates live as long as the process.
        void *handle = ::dlopen(DRAVO_CORE5COMPAT_LIBRARY, RTLD_LAZY | RTLD_GLOBAL);
        if (!handle)
            return m;
        // The static members QTextCodec::codecForName(const QByteArray &) and
        // QTextCodec::codecForLocale(), by their C++ ABI names.
        void *byName = ::dlsym(handle, "_ZN10QTextCodec12codecForNameERK10QByteArray");
        void *locale = ::dlsym(handle, "_ZN10QTextCodec14codecForLocaleEv");
        if (byName && locale) {
            m.codecForName = reinterpret_cast<QTextCodec *(*)(const QByteArray &)>(byName);
            m.codecForLocale = reinterpret_cast<QTextCodec *(*)()>(locale);
        }
        return m;
    }();
    return module;
}

} // namespace

QStringList knownCodecList()
{
    static const char *const candidates[] = {
        "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6",
        "ISO-8859-7", "ISO-8859-8", "ISO-8859-8-i", "ISO-8859-9", "ISO-8859-10", "ISO-8859-13",
        "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "CP 874", "CP 1250", "CP 1251", "CP 1252",
        "CP 1253", "CP 1254", "CP 1255", "CP 1256", "CP 1257", "CP 1258", "IBM 850", "IBM 866",
        "Big5", "Big5-HKSCS", "eucJP", "eucKR", "GB2312", "GBK", "GB18030", "JIS7", "Shift-JIS",
        "TSCII", "UTF-8", "UTF-16", "KOI8-R", "KOI8-U", "Apple Roman", "TIS-620", "HP-Roman8",
    };
    // The codecs a process has do not change while it runs: every program asks twice at start-up.
    static const QStringList known = [] {
        QStringList list{QStringLiteral("Default")};
        const CodecModule &module = codecModule();
        if (!module.codecForName)
            return list;
        for (const char *name : candidates)
            if (module.codecForName(QByteArray(name)))
                list.append(QLatin1String(name));
        return list;
    }();
    return known;
}

namespace {

const QTextCodec *namedCodec(const QString &name)
{
    const CodecModule &module = codecModule();
    if (!module.codecForName || name.isEmpty() || name == QLatin1String("Default"))
        return nullptr;
    return module.codecForName(name.toLatin1());
}

} // namespace

bool hasNamedCodec(const QString &name)
{
    return namedCodec(name) != nullptr;
}

bool decodeWithNamedCodec(const QString &name, const QByteArray &bytes, QString *text)
{
    const QTextCodec *codec = namedCodec(name);
    if (!codec)
        return false;
    // A whole file at once: a sequence cut off by the end counts as unreadable.
    QTextCodec::ConverterState state(QStringConverter::Flag::Stateless);
    QString result;
    for (qsizetype at = 0; at < bytes.size();) {
        // The codecs take int lengths: files above 2 GiB go in pieces (never split in practice,
        // since the editor refuses files of more than 1 GiB).
        const int piece = int(std::min<qsizetype>(bytes.size() - at, qsizetype(1) << 30));
        result += codec->toUnicode(bytes.constData() + at, piece, &state);
        at += piece;
    }
    // Not every codec counts what it replaced: the text is faithful only when it encodes back
    // to the same bytes.
    bool clean = state.invalidChars == 0 && state.remainingChars == 0;
    if (clean) {
        QTextCodec::ConverterState back(QStringConverter::Flag::Stateless);
        clean = result.size() <= INT_MAX
                && codec->fromUnicode(result.constData(), int(result.size()), &back) == bytes;
    }
    if (text)
        *text = result;
    return clean;
}

bool encodeWithNamedCodec(const QString &name, const QString &text, QByteArray *bytes)
{
    const QTextCodec *codec = namedCodec(name);
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QStringConverter::Flag::Stateless);
    const QByteArray result = codec->fromUnicode(text.constData(), int(std::min<qsizetype>(text.size(), INT_MAX)), &state);
    if (bytes)
        *bytes = result;
    return state.invalidChars == 0 && state.remainingChars == 0 && text.size() <= INT_MAX;
}

QString localeEncodedText(const QByteArray &bytes)
{
    const CodecModule &module = codecModule();
    const QTextCodec *locale = module.codecForLocale ? module.codecForLocale() : nullptr;
    // MIB 106 is UTF-8.
    if (!locale || locale->mibEnum() == 106)
        return QString::fromLatin1(bytes);
    return locale->toUnicode(bytes.constData(), int(bytes.size()));
}
