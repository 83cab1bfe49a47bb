// The in-memory copy of one settings.xml file, as the environment settings use it.
//
// A small stand-in for the foundation's settings file, which is not available to this library
// yet; it keeps the same operations and file format so that it can be replaced without
// touching its callers.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

class EnvironmentStore
{
public:
    EnvironmentStore() = default;
    // Saves the entries to the file, as the settings file does when it is destroyed.
    ~EnvironmentStore();
    EnvironmentStore(const EnvironmentStore &) = delete;
    EnvironmentStore &operator=(const EnvironmentStore &) = delete;

    // Sets the file and loads it; a missing or unreadable file leaves the entries as they are.
    void setPath(const QString &path);
    QString path() const { return m_path; }
    // Drops the file: neither a later save nor the destructor writes anything.
    void forgetFile() { m_path.clear(); }

    // The entry's text, or defaultText when the key is absent or removed.
    QString readEntry(const QString &key, const QString &defaultText) const;
    bool writeEntry(const QString &key, const QString &text);
    bool removeEntry(const QString &key);
    bool isModified() const { return m_modified; }

    // Writes the store back, first merging what another program wrote to the file meanwhile.
    bool sync();
    bool load();
    bool save();

private:
    enum State { Unchanged, Changed, Removed };
    struct Entry {
        QString text;
        State state = Unchanged;
    };
    using Map = QMap<QString, Entry>;

    static bool loadMap(const QString &path, Map &map);
    static bool saveMap(const QString &path, const Map &map);
    QDateTime fileTime() const;

    Map m_entries;
    QString m_path;
    QDateTime m_fileTime;
    bool m_modified = false;
};
