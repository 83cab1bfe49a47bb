// The encodings offered for text files. Apart from the other text helpers, so that only the
// programs that offer a choice of encoding link the codec library.
#include "foundation/TextUtils.h"

#include <QTextCodec>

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
        for (const char *name : candidates)
            if (QTextCodec::codecForName(name))
                list.append(QLatin1String(name));
        return list;
    }();
    return known;
}
