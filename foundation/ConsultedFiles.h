#pragma once

// The files and folders a run consults, kept while a windowless program records a run that may
// be replayed by a stamp (foundation/uptodate/UpToDateStamp.h). Every reader of a file, a
// folder or a file's status that can decide a build's outcome notes the path here, found or
// not; with no recording on, a note costs one test of a flag. What a stamp cannot hold (the
// date, a file the run writes, output that does not pass here) makes the run unsure, and an
// unsure run leaves no stamp.

#include <QString>

#include <cstddef>
#include <cstdio>

struct stat;
struct UpToDateOption;

namespace ConsultedFiles {

// Whether a run is being recorded (set by start, cleared by finish).
inline bool recording = false;

void noteRecorded(const QString &path);
void noteRecorded(const char *path, const struct stat *status);

// path consulted (absolute, or against the working directory); its identity is read now.
inline void note(const QString &path)
{
    if (recording)
        noteRecorded(path);
}
// path (in the system's encoding) consulted with the status the caller read: null when the
// caller's stat failed (the path is then probed once more to tell absent from unreadable).
inline void note(const char *path, const struct stat *status)
{
    if (recording)
        noteRecorded(path, status);
}
void noteFolderRecorded(const char *path, const struct stat *status);
// A folder (in the system's encoding) reached only to look up names in it, with the status the
// caller read of it (null when it could not be opened): the names looked up are noted each on
// their own, so the folder is known by what it is (device, inode, mode), not by what it holds.
// A folder also noted otherwise (read as a listing) is known by all of its status.
inline void noteFolder(const char *path, const struct stat *status)
{
    if (recording)
        noteFolderRecorded(path, status);
}
void noteLinksRecorded(const QString &path);
// Every folder on path and path itself were examined as entries (links read, as a canonical
// path is made): their own entries are recorded, a link not followed.
inline void noteLinks(const QString &path)
{
    if (recording)
        noteLinksRecorded(path);
}
// The run depends on what a stamp cannot hold: it leaves none.
void unsure();
// The run wrote a file (a record of its commands) that a later run reads: a stamp of this
// look would hold what the file was before. A second look (recheck()) starts without it.
void wrote();
// Bytes the run printed on stream: a stamp keeps those printed on standard output.
void printed(std::FILE *stream, const char *bytes, size_t count);

// Starts recording when argv is a plain up-to-date check under options (upToDateStampPath);
// false otherwise. Call first thing, before the program changes its environment.
bool start(int argc, char **argv, const UpToDateOption *options);
// Stops recording, whatever the run did after start.
void stop();
// For a plain build that ran commands and succeeded, before it checks itself once more as
// the next start would: the stamp is then made from that second look. Waits a step of the
// file system's clock (so that what the build wrote is settled), sends standard output and
// error to /dev/null until finish() (what passes through printed is kept as the answer),
// and starts the second look: a path the first looked at and the second looks at again
// takes the second's identity when its caller read the status then, else must be as the
// first saw it; one the second does not look at must be as the first saw it at finish().
// False (and the recording ended, the stamp removed) when nothing is recorded, the run is
// already unsure, or the streams cannot be redirected.
bool recheck();
// Ends the recorded run. upToDate: it ran no command and ends with status 0; the stamp is then
// written when nothing made the run unsure, nothing was written but what passed through
// printed, and no consulted file changed so recently that a change within the file system's
// clock step could go unseen; it holds what the run saw when it first looked. Otherwise the
// stamp of these arguments is removed. A stamp that cannot be written (a full disk) leaves the
// one before it as it was, which the next start checks item by item as ever. Never fails: a
// stamp not written costs only time.
void finish(bool upToDate);

} // namespace ConsultedFiles
