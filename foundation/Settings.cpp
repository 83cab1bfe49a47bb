#include "foundation/Settings.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/QTxFiles.h"
#include "foundation/TextUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// XML 1.0 cannot hold most control characters, not even as references: one of them would make
// the whole file unreadable, so they are left out. A carriage return is kept as a reference
// (a literal one would be read back as a line feed).
QString xmlSafe(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (const QChar c : escaped) {
        const char16_t u = c.unicode();
        if (u == '\r')
            out += QLatin1String("&#13;");
        else if ((u < 0x20 && u != '\t' && u != '\n') || u == 0xFFFE || u == 0xFFFF)
            continue;
        else
            out += c;
    }
    return out;
}

QString escapeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // An attribute value reads line feeds and tabs back as spaces unless they are references.
        case '\n': out += QLatin1String("&#10;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default: out += c; break;
        }
    }
    return xmlSafe(out);
}

// The file as text: UTF-8, or, for files that earlier versions wrote in a non-UTF-8 locale
// encoding, that encoding (Latin-1 when the locale itself is UTF-8). "&middot;", which no DTD
// declares, and "&nbsp;" are mapped before parsing.
QString fileText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = localeEncodedText(bytes);
    text.replace(QLatin1String("&middot;"), QLatin1String("&#183;"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return text;
}

} // namespace

Settings::Settings() = default;

Settings::~Settings()
{
    // Merge rather than overwrite: another program may have written the file since.
    if (!m_path.isEmpty())
        sync();
}

void Settings::setPath(const Path &path)
{
    m_path = path;
    m_keepFile = false;
    load();
}

QDateTime Settings::currentFileTime() const
{
    const QFileInfo info(m_path.osPathQString());
    return info.exists() ? info.lastModified() : QDateTime();
}

bool Settings::load()
{
    const QDateTime time = currentFileTime();
    LoadProblem problem;
    if (!load(m_path, m_entries, &problem)) {
        if (problem.tooLarge)
            setAsideTooLarge(problem);
        return false;
    }
    if (problem.damaged) {
        // The damaged original is kept where no save of this store reaches it, before a save
        // replaces it with what could be read; one that could not be copied is never saved over.
        const QString kept = QTx::keepDamagedCopy(m_path.osPathQString());
        m_damage = problem.describe(m_path.osPathQString(), kept);
        m_keepFile = kept.isEmpty();
    } else {
        m_keepFile = false;
    }
    m_fileTime = time;
    // What could be read of a damaged file is written back whole at the next save.
    m_modified = problem.damaged;
    return true;
}

void Settings::setAsideTooLarge(const LoadProblem &problem)
{
    // Moved, not copied: a copy, or the backup a save takes of the present file, would read
    // the whole file. The next save writes a new file; the original is kept whole.
    const QString file = m_path.osPathQString();
    const QString kept = QTx::moveDamagedAside(file);
    m_damage = problem.describe(file, kept);
    // A file that could not be moved is never written over.
    m_keepFile = kept.isEmpty();
    m_fileTime = currentFileTime();
}

void Settings::commitSaved()
{
    // Saved changes are no longer this store's own: merging them again later would undo what
    // other programs wrote after this save.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->state == Setting::Removed) {
            it = m_entries.erase(it);
        } else {
            it->state = Setting::Unchanged;
            ++it;
        }
    }
    m_fileTime = currentFileTime();
    m_modified = false;
}

bool Settings::save()
{
    if (m_keepFile || !save(m_path, m_entries))
        return false;
    commitSaved();
    return true;
}

bool Settings::sync()
{
    const QDateTime time = currentFileTime();
    const bool changedOnDisk = time.toMSecsSinceEpoch() != m_fileTime.toMSecsSinceEpoch()
        || time.isValid() != m_fileTime.isValid();
    if (changedOnDisk) {
        SettingsMap read;
        LoadProblem problem;
        const bool readable = load(m_path, read, &problem);
        problem.whileOpen = true;
        if (problem.tooLarge)
            setAsideTooLarge(problem);
        // (A damaged file that could not be kept aside before is left alone, and told once.)
        if (readable && problem.damaged && !m_keepFile) {
            // Damaged since this store read it (another program, a full disk): the original is
            // kept where no save reaches it and the user is told, as at the start; one that
            // could not be copied is never saved over.
            const QString kept = QTx::keepDamagedCopy(m_path.osPathQString());
            m_damage = problem.describe(m_path.osPathQString(), kept);
            m_keepFile = kept.isEmpty();
        }
        if (m_modified || (readable && problem.damaged)) {
            // A file that cannot be read is replaced by everything this store holds, never by
            // this store's changes alone; the settings before a damage are taken from it.
            SettingsMap merged = read;
            if (!readable || problem.damaged) {
                merged = m_entries;
                for (auto it = read.cbegin(); it != read.cend(); ++it)
                    merged.insert(it.key(), *it);
            }
            mergeChanges(merged, m_entries);
            if (!m_keepFile && save(m_path, merged)) {
                m_entries = merged;
                commitSaved();
            } else {
                // Keep this store's changes marked, so that the next sync writes them again.
                for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
                    if (it->state != Setting::Unchanged)
                        merged.insert(it.key(), *it);
                m_entries = merged;
            }
        } else if (readable) {
            m_entries = read;
            m_fileTime = time;
        }
    } else if (m_modified) {
        save();
    }
    return true;
}

QString Settings::readEntry(const QString &name, const QString &defaultValue, bool *found) const
{
    const auto it = m_entries.constFind(name);
    const bool present = it != m_entries.cend() && it->state != Setting::Removed;
    if (found)
        *found = present;
    return present ? it->value : defaultValue;
}

bool Settings::writeEntry(const QString &name, const QString &value)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend() || it->value != value || it->state == Setting::Removed) {
        m_entries.insert(name, Setting(value, Setting::Changed));
        m_modified = true;
    }
    return true;
}

bool Settings::removeEntry(const QString &name)
{
    const auto it = m_entries.find(name);
    if (it != m_entries.end()) {
        it->state = Setting::Removed;
        m_modified = true;
    }
    return true;
}

bool Settings::load(const Path &path, SettingsMap &map, LoadProblem *problem)
{
    if (problem)
        *problem = LoadProblem();
    // A store without a file (one detached from it) has nothing to read.
    if (path.isEmpty())
        return false;
    ConsultedFiles::note(path.osPathQString());
    QFile file(path.osPathQString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > maxFileSize) {
        if (problem) {
            problem->tooLarge = true;
            problem->size = file.size();
        }
        return false;
    }
    QXmlStreamReader reader(fileText(file.read(maxFileSize)));
    SettingsMap read;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("setting"))
            continue;
        const QString name = reader.attributes().value(QLatin1String("name")).toString();
        const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        // A setting whose end the file does not reach is not taken.
        if (!name.isEmpty() && !reader.hasError())
            read.insert(name, Setting(value, Setting::Unchanged));
    }
    if (reader.hasError()) {
        // A damaged file still gives every setting before the damage.
        if (!problem)
            return false;
        problem->damaged = true;
        problem->line = reader.lineNumber();
        problem->column = reader.columnNumber();
        problem->message = reader.errorString();
        problem->kept = read.size();
    }
    map = read;
    return true;
}

QString Settings::LoadProblem::describe(const QString &file, const QString &keptCopy) const
{
    if (tooLarge) {
        QString text = QStringLiteral("%1: the file is larger than the limit of %2 bytes (it has %3 bytes). "
                                      "None of its settings were read; %4 ")
                           .arg(file)
                           .arg(maxFileSize)
                           .arg(size)
                           .arg(whileOpen ? QStringLiteral("they keep the values they had in this program.")
                                          : QStringLiteral("they have their default values."));
        if (keptCopy.isEmpty())
            text += QStringLiteral("The file could not be moved aside: it is left as it is, and no settings are saved to it.");
        else
            text += QStringLiteral("The file was kept as %1.").arg(keptCopy);
        return text;
    }
    QString what = message.trimmed();
    while (what.endsWith(QLatin1Char('.')))
        what.chop(1);
    QString text = QStringLiteral("%1:%2:%3: %4. ").arg(file).arg(line).arg(column).arg(what);
    text += kept == 1 ? QStringLiteral("The 1 setting before that point was read")
                      : QStringLiteral("The %1 settings before that point were read").arg(kept);
    text += whileOpen ? QStringLiteral("; the others keep the values they had in this program. ")
                      : QStringLiteral("; the others have their default values. ");
    if (keptCopy.isEmpty())
        text += QStringLiteral("No copy of the damaged file could be kept: it is left as it is, and no settings are "
                               "saved to it.");
    else
        text += QStringLiteral("The damaged file was kept as %1.").arg(keptCopy);
    return text;
}

QByteArray Settings::format(const SettingsMap &map)
{
    QString text = QStringLiteral("<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n");
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->state == Setting::Removed)
            continue;
        text += QLatin1String("  <setting name=\"") + escapeName(it.key()) + QLatin1String("\">")
            + xmlSafe(xmlEscapeEntities(it->value)) + QLatin1String("</setting>\n");
    }
    text += QLatin1String("</settings>\n");
    return text.toUtf8();
}

bool Settings::save(const Path &path, const SettingsMap &map, QString *error)
{
    const QString target = path.osPathQString();
    if (target.isEmpty())
        return false;
    QTx::makeDir(QFileInfo(target).absolutePath());

    // The present file stays in place until the rename replaces it in one step, so another
    // program never finds the file missing. Each save writes a temporary of its own (two
    // programs may save at once), and the backup is a copy, never a second name of the file.
    QTx::SafeSaveFile file(target);
    file.setBackupPath(target + QLatin1String(".bak"));
    if (file.open() && file.write(format(map)) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool Settings::mergeChanges(SettingsMap &target, const SettingsMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it->state == Setting::Changed)
            target.insert(it.key(), Setting(it->value, Setting::Unchanged));
        else if (it->state == Setting::Removed)
            target.remove(it.key());
    }
    return true;
}
