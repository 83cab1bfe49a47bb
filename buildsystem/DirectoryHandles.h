// Handles on the directories of the files a build looks at, so that each file's status or
// contents is reached from its directory by its last name alone, not by a walk of its whole
// path every time (a no-op build looks at thousands of files in a few directories).
#pragma once

#include <QByteArray>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

struct stat;

class DirectoryHandles
{
public:
    DirectoryHandles() = default;
    DirectoryHandles(const DirectoryHandles &) = delete;
    DirectoryHandles &operator=(const DirectoryHandles &) = delete;
    ~DirectoryHandles() { clear(); }

    // stat(2) of path (symbolic links followed): false when it cannot be examined.
    bool status(QStringView path, struct stat &info);
    // open(2) of path for reading (close-on-exec): the descriptor, or -1.
    int openForReading(QStringView path);
    // Closes the handles: whoever holds this calls it whenever a directory may have been
    // replaced (a step ran), since a handle keeps naming the directory it was opened on. What
    // was read ahead is dropped with them.
    void clear();

    // Has helper threads read the status of these files (absolute names in the system's
    // encoding, each ended by a NUL, in the order the build will ask for them) ahead of
    // status(): a call for one of them that a helper has answered by then takes that answer,
    // which is what the call would have read a moment earlier; any other call reads the
    // status itself, as ever, and never waits for a helper. Nothing when there are too few
    // names or no processor to spare.
    void readAhead(std::string names);
    // Whether readAhead() of that many names would start helpers.
    static bool readsAhead(size_t names);
    // How many calls of status(), of any handles, took a status read ahead (for tests).
    static size_t statusesReadAhead();

    // Read-ahead settings for tests: helpers, the fewest names worth them, and whether
    // readAhead() waits for the helpers to finish (so that every name is answered ahead).
    struct ReadAheadSettings {
        // At most this many helpers, one for each namesPerHelper names (and a processor to
        // spare for each).
        int helpers = 6;
        size_t namesPerHelper = 192;
        size_t fewestNames = 256;
        bool waitForHelpers = false;
    };
    static ReadAheadSettings &readAheadSettings();

    // The handles kept at most: past that, files in further directories are reached by path.
    static constexpr size_t maximumHandles = 64;

private:
    // Puts path's encoded name in m_name and returns the handle of its directory, with the
    // offset of the last name in m_name; AT_FDCWD (a walk of the whole name) when there is no
    // handle for it.
    int directoryOf(QStringView path, size_t &last);

    std::string m_name;
    // Few directories: looked through in turn, the one looked up last (most often the next
    // one's too) first.
    struct Handle {
        QByteArray directory;
        int handle;
    };
    std::vector<Handle> m_handles;
    size_t m_last = 0;

    struct ReadAhead;
    static void *runHelper(void *shared);
    // Shared with the helpers, which may still be running when it is dropped here.
    std::shared_ptr<ReadAhead> m_readAhead;
};
