// Keeps line numbers recorded in files in step with later edits: lines inserted or removed
// above a recorded line move it; a recorded line that is itself removed is lost (line 0).
#pragma once

#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>
#include <QVector>

class BuildLogLineTracker : public QObject
{
    Q_OBJECT

public:
    explicit BuildLogLineTracker(QObject *parent = nullptr, const char *name = nullptr);

    // Records a line (1 and more) of a file; the same line twice is recorded once.
    void track(const QString &file, int line);
    // delta lines were inserted (delta > 0) or removed (delta < 0) at line: recorded lines after
    // line move by delta; recorded lines among the removed ones are lost.
    void changed(const QString &file, int line, int delta);
    // The line that the recorded line is now; 0 when it was removed, and the line itself when
    // it was never recorded.
    int getLineNumber(const QString &file, int line) const;
    void clear();

private:
    struct Entry
    {
        int original;
        int current; // 0 once removed
    };
    struct File
    {
        QVector<Entry> entries;
        // The recorded lines, so that recording stays quick with many of them.
        QSet<int> recorded;
    };
    QHash<QString, File> m_files;
    // The file recorded last: a build names one file in many lines running.
    QString m_lastName;
    File *m_last = nullptr;
};
