#include "ide/langs/MySpell.h"

#include <QFile>
#include <QFileInfo>

#include <hunspell/hunspell.hxx>

#include <string>

namespace {
// Words are short; a cache of a few thousand answers covers the comments of many files. It is
// dropped whole when full so that a long session cannot grow it without bound.
constexpr qsizetype cacheLimit = 20000;
} // namespace

MySpell::MySpell(const QString &affixFile, const QString &dictionaryFile)
{
    if (!QFileInfo(affixFile).isReadable() || !QFileInfo(dictionaryFile).isReadable())
        return;
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affixFile).constData(),
                                            QFile::encodeName(dictionaryFile).constData());
    const std::string encoding = m_hunspell->get_dict_encoding();
    m_utf8 = QByteArray::fromStdString(encoding).toUpper() == "UTF-8";
}

MySpell::~MySpell() = default;

int MySpell::spell(const char *latin1Word)
{
    if (!m_hunspell || !latin1Word)
        return 1;
    const QByteArray key(latin1Word);
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    // The dictionary's own encoding: UTF-8 for the distribution's dictionaries, Latin-1 for old ones.
    const std::string word = m_utf8 ? QString::fromLatin1(key).toUtf8().toStdString() : key.toStdString();
    const int result = m_hunspell->spell(word) ? 1 : 0;
    if (!m_caching)
        return result;
    if (m_cache.size() >= cacheLimit)
        m_cache.clear();
    m_cache.insert(key, result);
    return result;
}

QString MySpell::systemDictionaryBase()
{
    const QString base = QStringLiteral("/usr/share/hunspell/en_US");
    if (QFileInfo::exists(base + QStringLiteral(".aff")) && QFileInfo::exists(base + QStringLiteral(".dic")))
        return base;
    return QString();
}

std::unique_ptr<MySpell> MySpell::createDefault(const QString &installationRoot)
{
    QString base = installationRoot + QStringLiteral("/bin/en_us");
    if (installationRoot.isEmpty() || !QFileInfo::exists(base + QStringLiteral(".aff"))
        || !QFileInfo::exists(base + QStringLiteral(".dic")))
        base = systemDictionaryBase();
    if (base.isEmpty())
        return nullptr;
    auto spell = std::make_unique<MySpell>(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
    if (!spell->isValid())
        return nullptr;
    return spell;
}
