/*
 * Keeps one settings file as a map of text entries, each with a state telling whether it was
 * changed or removed since it was last loaded or saved. Edits touch only the map; sync() compares
 * the file's time with the remembered one and then reloads, saves, or merges and saves. The states
 * drive that merge, so load() and save() reset them.
 */
#include "properties/EnvironmentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

EnvironmentStore::~EnvironmentStore()
{
    if (!m_path.isEmpty())
        saveMap(m_path, m_entries);
}

void EnvironmentStore::setPath(const QString &path)
{
    m_path = path;
    load();
}

QString EnvironmentStore::readEntry(const QString &key, const QString &defaultText) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || it->state == Removed)
        return defaultText;
    return it->text;
}

bool EnvironmentStore::writeEntry(const QString &key, const QString &text)
{
    auto it = m_entries.find(key);
    // QString compares a null and an empty text as equal, so the extra isNull() test makes a
    // switch between the two count as a change.
    if (it != m_entries.end() && it->state != Removed && it->text == text
        && it->text.isNull() == text.isNull())
        return true;
    m_entries.insert(key, Entry{text, Changed});
    m_modified = true;
    return true;
}

bool EnvironmentStore::removeEntry(const QString &key)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // The entry stays in the map as a marker, so that a merge in sync() can delete the key
        // from the freshly read file too.
        it->state = Removed;
        m_modified = true;
    }
    return true;
}

QDateTime EnvironmentStore::fileTime() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return QDateTime();
    QDateTime t = info.lastModified();
    // Drops the milliseconds, so 12:00:05.730 becomes 12:00:05.000 and times compare by whole
    // seconds.
    return t.addMSecs(-t.time().msec());
}

bool EnvironmentStore::load()
{
    Map map;
    if (m_path.isEmpty() || !loadMap(m_path, map))
        return false;
    m_entries = map;
    m_fileTime = fileTime();
    m_modified = false;
    return true;
}

bool EnvironmentStore::save()
{
    if (m_path.isEmpty() || !saveMap(m_path, m_entries))
        return false;
    // Once the file is written the markers have done their work; erase() returns the next entry,
    // so only the other branch advances.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->state == Removed) {
            it = m_entries.erase(it);
        } else {
            it->state = Unchanged;
            ++it;
        }
    }
    // Remembers the time of our own write, or the next sync() would take it for another program's.
    m_fileTime = fileTime();
    m_modified = false;
    return true;
}

bool EnvironmentStore::sync()
{
    if (fileTime() != m_fileTime) {
        if (m_modified) {
            Map fresh;
            loadMap(m_path, fresh);
            // Unchanged entries are skipped, so the file's value wins. With A=1, B=2, C=3 in the
            // file, A set to 5 and B removed here, the result is A=5, C=3.
            for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
                if (it->state == Changed)
                    fresh.insert(it.key(), Entry{it->text, Changed});
                else if (it->state == Removed)
                    fresh.remove(it.key());
            }
            m_entries = fresh;
            save();
        } else {
            load();
        }
    } else if (m_modified) {
        save();
    }
    return true;
}

bool EnvironmentStore::loadMap(const QString &path, Map &map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // Filled separately so that a parse error halfway leaves the caller's map untouched.
    Map read;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"setting") {
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            // Moves the reader to the end tag, so the name attribute has to be read first.
            const QString text = xml.readElementText();
            if (!name.isEmpty())
                read.insert(name, Entry{text.isNull() ? QStringLiteral("") : text, Unchanged});
        }
    }
    if (xml.hasError())
        return false;
    map = read;
    return true;
}

bool EnvironmentStore::saveMap(const QString &path, const Map &map)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Writes to a temporary file that replaces the target only in commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeDTD(QStringLiteral("<!DOCTYPE DravoWorks_Settings_File>"));
    xml.writeStartElement(QStringLiteral("settings"));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it->state == Removed)
            continue;
        xml.writeStartElement(QStringLiteral("setting"));
        xml.writeAttribute(QStringLiteral("name"), it.key());
        xml.writeCharacters(it->text);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return file.commit();
}
