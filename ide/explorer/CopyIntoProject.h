// Copying a file that a project names from outside its directory into the project directory,
// as the explorer's "copy file to project" command does. The element is repointed only when the
// copy was written or the user chose to use a file already there; a failure changes nothing.
#pragma once

#include <QString>

#include <functional>

namespace CopyIntoProject {

enum class Outcome {
    Copied,      // the destination now holds the source's bytes
    UseExisting, // the user chose the file already in the project directory
    Unchanged,   // nothing to repoint (declined, or failed: see message)
};

struct Result
{
    Outcome outcome = Outcome::Unchanged;
    QString message; // why nothing changed after a failure; empty when the user declined
};

// Copies source to destination. Replacing an existing destination is asked through the
// checked-file question (QTx::QCheckedFile::openCheck); when the destination is not written but
// exists, useExisting is asked whether to take it as it is. The copy goes through a save file:
// a failed write leaves the old destination as it was.
Result copy(const QString &source, const QString &destination, const std::function<bool()> &useExisting);

} // namespace CopyIntoProject
