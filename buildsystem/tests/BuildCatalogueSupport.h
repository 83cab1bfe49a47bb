// Shared set-up of the catalogue tests: the program directory that the tool options file is
// read from.
#pragma once

#include <QString>
#include <QTemporaryDir>

// Makes directory the running program's directory for as long as it lives, and puts the
// previous one back afterwards.
class ProgramDirectory
{
public:
    explicit ProgramDirectory(const QString &directory);
    ~ProgramDirectory();
    ProgramDirectory(const ProgramDirectory &) = delete;
    ProgramDirectory &operator=(const ProgramDirectory &) = delete;

private:
    QString m_previous;
};

// The IDE's load-file type names, in the load-file factory's order.
inline const QStringList ideLoadFileTypes = {"elf", "bin", "ihex", "hex", "tihex", "srec"};
