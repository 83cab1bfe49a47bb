// A store of named text values kept in one XML file (settings.xml), shared safely by several
// running programs: each store remembers what it changed or removed and lays exactly that over
// what the others wrote meanwhile.
#pragma once

#include "foundation/Path.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <utility>

class Setting
{
public:
    enum State {
        Unchanged = 0, // as read from or written to the file
        Changed = 1,   // set by this program since the last load or save
        Removed = 2,   // removed by this program; kept so that the next sync removes it from the file
    };

    Setting(const QString &value = QString(), State state = Unchanged) : value(value), state(state) {}

    QString value;
    State state;
};

using SettingsMap = QMap<QString, Setting>;

// The file, with lines ending in a line feed and UTF-8 text:
//   <!DOCTYPE DravoWorks_Settings_File>
//   <settings>
//     <setting name="NAME">VALUE</setting>      one per entry not Removed, in name order
//   </settings>
// Nothing here throws or reports to the user; failures show as false results, and a failed read
// or write leaves the entries and the file as they were.
class Settings
{
public:
    Settings();
    // Synchronises (merging with what other programs wrote, saving only when modified).
    virtual ~Settings();

    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // Sets the file and loads it; a missing or unreadable file leaves the entries as they were.
    // An empty path detaches the store from its file: nothing is read, nothing written when it goes.
    void setPath(const Path &path);
    const Path &path() const { return m_path; }

    // Replaces the entries by the file's; false (entries unchanged) when it cannot be read.
    bool load();
    // Writes the entries; on success they all become Unchanged and Removed ones are dropped.
    bool save();
    // Takes in what another program wrote since this store last loaded or saved and writes this
    // store's changes over it. A file damaged meanwhile is kept aside as at a load (damage()
    // then tells of it) and written anew: the settings read before the damage over everything
    // this store holds. Always true.
    bool sync();

    // The value, or defaultValue when the name is absent or removed; found tells which.
    QString readEntry(const QString &name, const QString &defaultValue = QString(),
                      bool *found = nullptr) const;
    // Always true. Marks the store modified only when the value really changes.
    bool writeEntry(const QString &name, const QString &value);
    // Always true.
    bool removeEntry(const QString &name);

    bool isModified() const { return m_modified; }
    // After a load of a damaged file: what is wrong, where, what was read and where the damaged
    // original was kept (a name no save writes); empty otherwise. takeDamage() hands it over
    // once. A file larger than maxFileSize is moved aside to such a name unread (the next save
    // writes a new file). A damaged file that cannot be copied, or a file too large that cannot
    // be moved, is left as it is and never saved over.
    const QString &damage() const { return m_damage; }
    QString takeDamage() { return std::exchange(m_damage, QString()); }
    const SettingsMap &entries() const { return m_entries; }

    // Reads a file into map (all Unchanged); false, with map untouched, when the file cannot be
    // opened, is larger than maxFileSize (nothing of it is read) or is not well-formed.
    // With problem given, a file damaged part way still gives the settings before the damage
    // (true), and problem says where and what the damage is.
    struct LoadProblem {
        bool damaged = false;
        bool tooLarge = false; // larger than maxFileSize, nothing of it read (load gives false)
        qint64 size = 0;       // the file's size when tooLarge
        qint64 line = 0;
        qint64 column = 0;
        QString message;
        qsizetype kept = 0; // settings read before the damage
        bool whileOpen = false; // found by a sync: the other settings keep the store's values
        // "FILE:LINE:COLUMN: MESSAGE. The N settings before ... kept as COPY.", or for a file
        // too large "FILE: the file is larger than the limit of N bytes ... kept as COPY."
        QString describe(const QString &file, const QString &keptCopy) const;
    };
    static bool load(const Path &path, SettingsMap &map, LoadProblem *problem = nullptr);
    // A settings file larger than this is refused unread (a few thousand settings take a few
    // hundred KiB): a huge or padded file would otherwise be read whole at every start.
    static constexpr qint64 maxFileSize = qint64(16) << 20;
    // Writes map to a temporary of this save's own beside P, copies the present file to P.bak
    // and renames the temporary to P, so P always exists and is always complete, and P.bak is
    // never a second name of P. False, *error (when given) naming the file and the reason,
    // when anything fails; P is then as it was.
    static bool save(const Path &path, const SettingsMap &map, QString *error = nullptr);
    // Applies changes to target: Changed entries are set (as Unchanged), Removed ones removed.
    static bool mergeChanges(SettingsMap &target, const SettingsMap &changes);
    // The file's bytes for map.
    static QByteArray format(const SettingsMap &map);

private:
    QDateTime currentFileTime() const;
    void commitSaved();
    void setAsideTooLarge(const LoadProblem &problem);

    SettingsMap m_entries;
    Path m_path;
    QDateTime m_fileTime; // the file's modification time when last loaded or saved; null before
    bool m_modified = false;
    QString m_damage;
    bool m_keepFile = false; // a damaged or too large file that could not be kept aside
};
