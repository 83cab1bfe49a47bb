// The editor's spell checker: a Hunspell dictionary (an .aff and a .dic file) with a cache of
// the answers, since the painter asks again for the same comment words on every repaint.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class Hunspell;

class MySpell
{
public:
    // Loads the dictionary. A missing or unreadable file leaves a checker that is not valid
    // (isValid false) and accepts every word.
    MySpell(const QString &affixFile, const QString &dictionaryFile);
    ~MySpell();
    MySpell(const MySpell &) = delete;
    MySpell &operator=(const MySpell &) = delete;

    bool isValid() const { return bool(m_hunspell); }
    // The word in Latin-1, zero-terminated: 1 when the dictionary knows it (or the checker is
    // not valid), 0 when it is misspelt.
    int spell(const char *latin1Word);

    // The dictionary that the distribution installs for US English, when present: the pair of
    // paths, or empty strings.
    static QString systemDictionaryBase();
    // The checker the editor uses: the installation's "bin/en_us.aff" and "bin/en_us.dic"
    // under its root directory, else the distribution's dictionary; null when neither exists.
    static std::unique_ptr<MySpell> createDefault(const QString &installationRoot);

    // The cache of answers, on by default (turned off only to measure what it saves).
    void setCaching(bool on)
    {
        m_caching = on;
        m_cache.clear();
    }

private:
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = false;
    bool m_caching = true;
    QHash<QByteArray, int> m_cache;
};
