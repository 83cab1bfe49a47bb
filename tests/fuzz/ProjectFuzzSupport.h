// What the project-model harnesses share: one project system for the process, and the
// load, save and compare of a solution file.
#pragma once

#include <QByteArray>
#include <QString>

class ProjectSystem;

namespace fuzz {

// The process's project system, installed as projectSystem; project templates come from no
// file.
ProjectSystem &projects();

// Whether the bytes name files the harnesses must not read: devices and kernel files, which
// never end or change under the reader.
bool namesSpecialFiles(const QByteArray &bytes);

// Loads the solution file; false when it does not load (any load error).
bool loadSolution(const QString &path);

// Saves the loaded solution to path; false when the save fails.
bool saveSolution(const QString &path);

QByteArray readFile(const QString &path);

} // namespace fuzz
