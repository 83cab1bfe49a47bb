// The Subversion provider: every operation is one or two runs of the svn client through the
// host's runCommand, and the status of a working-copy directory is read once with
// "status --show-updates --verbose" and answered from a cache afterwards.
#include "ide/explorer/SourceCodeControlProvider.h"
#include "plugins/scc/ProviderText.h"
#include "plugins/scc/SafeWrite.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Strings = std::list<std::string>;
using HostLines = SourceCodeControlSystemProviderInterfaceHelpers::StringList;

// One item of a status report.
struct SVNFileStatus
{
    std::string filePath;
    std::string statusLine;
    std::string workingRevision;
    std::string lastChangedRevision;
    // The revision the report was checked against: the repository's latest one.
    std::string headRevision;
    bool modified = false;
    bool outOfDate = false;
    bool locked = false;
};

// A directory's items by path; a directory whose query failed has none (`valid` false).
struct DirectoryStatus
{
    bool valid = false;
    std::unordered_map<std::string, SVNFileStatus> records;
};

// A revision column holds at most this many characters; a longer run is cut.
constexpr std::size_t kMaxRevision = 31;

// The most revisions a history shows, newest first.
constexpr int kHistoryLimit = 200;

class Dravosvn : public SourceCodeControlSystemProviderInterface, public SourceCodeControlSystemProviderExtension
{
public:
    void init(SourceCodeControlSystemProviderInterfaceHelpers *h) override { host = h; }

    bool setOption(const char *name, const char *value) override
    {
        const std::string key = scc::text(name);
        if (key == "Environment/Source Code Control/SVNExecutable")
            executable = scc::text(value);
        else if (key == "Environment/Source Code Control/SVNRepositoryURL") {
            repositoryURL = scc::text(value);
            canonicalURL.clear();
        }
        else if (key == "Environment/Source Code Control/SVNLockSupported")
            lockSupported = scc::yes(value);
        else
            return false;
        return true;
    }

    int iterateRepositoryList() override { return 1; }
    const char *getRepositoryListEntry() override { return repositoryURL.c_str(); }

    // The password reaches the client on its standard input, never as an argument.
    bool login(const char *user, const char *pass, const char *repository) override
    {
        lastErrorCommand.clear();
        lastError.clear();
        batchCommand.clear();
        batching = false;
        userName = scc::text(user);
        password = scc::text(pass);
        repositoryURL = scc::text(repository);
        if (repositoryURL.empty()) {
            // The client would list the current directory instead.
            lastErrorCommand = "login";
            lastError = "no repository URL was given";
            return false;
        }
        Strings out;
        canonicalURL.clear();
        if (!executeSVNCommand("", {executable, "list", "--non-interactive", "--", repositoryURL}, &out))
            return false;
        // The client's own form of the URL (escapes, no trailing slash) is what its reports name
        // files by: remote names are made from it.
        if (executeSVNCommand("", {executable, "info", "--non-interactive", "--", repositoryURL}, &out))
            canonicalURL = infoField(out, "URL:");
        return true;
    }

    bool logout() override
    {
        userName.clear();
        password.clear();
        refresh();
        return true;
    }

    // The remote root is the working copy's place below the URL the login named (what the
    // root-mapping dialog shows and setRoots(local, remote) joins to that URL again): "/" for
    // the URL itself, "/sub" below it. A working copy from elsewhere keeps its whole URL.
    bool setRoots(const char *root) override
    {
        localRoot = scc::absoluteRoot(root);
        Strings out;
        if (!executeSVNCommand("", {executable, "info", "--non-interactive", "--", localRoot}, &out))
            return false;
        const std::string url = infoField(out, "URL:");
        remoteRoot = url;
        if (const std::optional<std::string> below = pathBelow(url, baseURL())) {
            remoteRoot = *below;
        } else if (canonicalURL.empty() && !repositoryURL.empty()) {
            // A URL from the settings may differ from the client's form of it (escapes, a
            // trailing slash): the client names it in its own form.
            Strings typed;
            if (executeSVNCommand("", {executable, "info", "--non-interactive", "--", repositoryURL}, &typed))
                if (const std::optional<std::string> inside = pathBelow(url, infoField(typed, "URL:")))
                    remoteRoot = *inside;
        }
        return true;
    }

    bool setRoots(const char *root, const char *remote) override
    {
        localRoot = scc::absoluteRoot(root);
        // A whole URL (a working copy from outside the login's URL) is taken as it is.
        const std::string given = scc::text(remote);
        remoteRoot = given.find("://") != std::string::npos ? given : joinURL(baseURL(), given);
        Strings info;
        if (executeSVNCommand("", {executable, "info", "--non-interactive", "--", localRoot}, &info))
            return mapsWorkingCopy(infoField(info, "URL:"));
        std::vector<std::string> parts;
        scc::splitString(scc::text(root), "/", parts);
        std::string parent, leaf;
        if (parts.size() >= 2) {
            leaf = parts.back();
            parts.pop_back();
            for (const std::string &p : parts)
                parent += "/" + p;
        } else {
            parent = leaf = scc::text(root);
        }
        return executeSVNCommand(parent, {executable, "checkout", "--non-interactive", remoteRoot, "--", leaf}, nullptr);
    }

    const char *getLocalRoot() override { return localRoot.c_str(); }
    const char *getRemoteRoot() override { return remoteRoot.c_str(); }
    bool checkOutSupported() override { return lockSupported; }

    bool refresh() override
    {
        directoryCache.clear();
        return true;
    }

    bool status(const char *path, bool &controlled, bool &checkedOut, bool &different, bool &oldVersion,
                const char *&providerStatus, const char *&localRevision, const char *&remoteRevision) override
    {
        controlled = false;
        if (const SVNFileStatus *record = getFileStatus(scc::text(path))) {
            controlled = true;
            different = record->modified;
            oldVersion = record->outOfDate;
            checkedOut = record->locked;
            providerStatus = record->statusLine.c_str();
            localRevision = record->workingRevision.c_str();
            // The repository's latest text of the file: the last-changed revision of the
            // working copy's base while it is current, else the revision the report was
            // checked against (what a compare or a merge must fetch, not the older base).
            remoteRevision = record->outOfDate && !record->headRevision.empty() ? record->headRevision.c_str()
                                                                               : record->lastChangedRevision.c_str();
            return true;
        }
        if (executeSVNCommand("", {executable, "info", "--non-interactive", "--", joinURL(remoteRoot, scc::text(path))},
                              nullptr)) {
            controlled = true;
            different = true;
            oldVersion = true;
            checkedOut = false;
            providerStatus = "missing";
            localRevision = "";
            remoteRevision = "";
            return true;
        }
        return false;
    }

    bool addFile(const char *p, const char *c) override
    {
        const std::string path = scc::text(p);
        const std::string comment = c ? std::string(c) : std::string("no comment");
        std::vector<std::string> parts;
        scc::splitString(path, "/", parts);
        std::vector<std::string> added;
        std::string directory;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            directory = directory.empty() ? parts[i] : directory + "/" + parts[i];
            if (!executeSVNCommand(localRoot, {executable, "info", "--non-interactive", "--", directory}, nullptr)) {
                if (!executeSVNCommand(localRoot, {executable, "add", "--non-interactive", "--non-recursive", "--quiet",
                                                   "--", directory},
                                       nullptr))
                    return false;
                added.push_back(directory);
            }
            directoryCache.erase(localRoot + "/" + directory);
        }
        if (!executeSVNCommand(localRoot, {executable, "add", "--non-interactive", "--non-recursive", "--quiet", "--", path},
                               nullptr))
            return false;
        added.push_back(path);
        if (batching) {
            if (batchCommand.empty()) {
                batchCommand = "commit";
                batchOptions = {"--non-interactive", "-m", comment};
            }
            batchFiles.insert(batchFiles.end(), added.begin(), added.end());
            return true;
        }
        std::vector<std::string> args{executable, "commit", "--non-interactive", "-m", comment, "--"};
        args.insert(args.end(), added.begin(), added.end());
        if (!executeSVNCommand(localRoot, args, nullptr))
            return false;
        return saved(p);
    }

    bool saved(const char *p) override
    {
        std::string name;
        const std::string directory = scc::getLocalDirectory(localRoot, scc::text(p), name);
        auto it = directoryCache.find(directory);
        if (it == directoryCache.end())
            return true;
        Strings out;
        if (executeSVNCommand(directory, {executable, "status", "--non-interactive", "--show-updates", "--verbose", "--", name},
                              &out)) {
            it->second->valid = true;
            parseStatusOutput(it->second->records, out);
        }
        return true;
    }

    bool getFile(const char *p, bool merge) override
    {
        const std::string path = scc::text(p);
        if (const SVNFileStatus *record = getFileStatus(path)) {
            if (record->outOfDate && !record->modified)
                merge = true;
        }
        if (batching) {
            if (batchCommand.empty()) {
                if (merge) {
                    batchCommand = "update";
                    batchOptions = {"--non-interactive"};
                } else {
                    batchCommand = "revert";
                    batchOptions.clear();
                }
            }
            batchFiles.push_back(path);
            return true;
        }
        std::vector<std::string> args{executable};
        if (merge) {
            args.push_back("update");
            args.push_back("--non-interactive");
        } else {
            args.push_back("revert");
        }
        args.push_back("--");
        args.push_back(path);
        const bool done = merge ? runUpdate(localRoot, args) : executeSVNCommand(localRoot, args, nullptr);
        // A conflicted file's state changed too: it is read again either way.
        saved(p);
        return done;
    }

    bool getTo(const char *p, const char *revision, const char *outputFile) override
    {
        Strings out;
        if (!executeSVNCommand(localRoot, {executable, "cat", "--non-interactive", "--revision", scc::text(revision), "--",
                                           scc::text(p)},
                               &out))
            return false;
        return writeLines(scc::text(outputFile), out);
    }

    bool checkout(const char *p, const char *c, bool updateModified) override
    {
        const std::string path = scc::text(p);
        const std::string comment = c ? std::string(c) : std::string("no comment");
        const SVNFileStatus *record = getFileStatus(path);
        if (record && record->modified && updateModified) {
            if (!runUpdate(localRoot, {executable, "update", "--non-interactive", "--", path})) {
                saved(p);
                return false;
            }
        }
        if (!executeSVNCommand(localRoot, {executable, "lock", "--non-interactive", "-m", comment, "--", path}, nullptr))
            return false;
        return saved(p);
    }

    bool undoCheckout(const char *p, bool revert) override
    {
        const std::string path = scc::text(p);
        if (!executeSVNCommand(localRoot, {executable, "unlock", "--non-interactive", "--", path}, nullptr))
            return false;
        if (!revert)
            return saved(p);
        if (!executeSVNCommand(localRoot, {executable, "revert", "--non-interactive", "--", path}, nullptr))
            return false;
        return saved(p);
    }

    bool checkin(const char *p, const char *c) override
    {
        const std::string path = scc::text(p);
        const std::string comment = c ? std::string(c) : std::string("no comment");
        if (batching) {
            if (batchCommand.empty()) {
                batchCommand = "commit";
                batchOptions = {"--non-interactive", "-m", comment};
            }
            batchFiles.push_back(path);
            return true;
        }
        if (!executeSVNCommand(localRoot, {executable, "commit", "--non-interactive", "-m", comment, "--", path}, nullptr))
            return false;
        return saved(p);
    }

    bool merged(const char *, const char *) override { return false; }
    const char *getRoot() override { return ""; }
    bool refreshDirectoriesList(const char *) override { return true; }

    int iterateRemoteDirectory(const char *p, bool directories) override
    {
        remoteEntries.clear();
        remoteCursor = remoteEntries.begin();
        Strings out;
        if (!executeSVNCommand("", {executable, "list", "--non-interactive", "--", joinURL(baseURL(), scc::text(p))},
                               &out))
            return 0;
        for (const std::string &line : out) {
            const auto slash = line.rfind('/');
            if (directories && slash != std::string::npos)
                remoteEntries.push_back(line.substr(0, slash));
            else if (!directories && slash == std::string::npos && !line.empty())
                remoteEntries.push_back(line);
        }
        remoteCursor = remoteEntries.begin();
        return int(remoteEntries.size());
    }

    const char *getRemoteDirectoryEntry() override
    {
        if (remoteCursor == remoteEntries.end())
            return "";
        return (remoteCursor++)->c_str();
    }

    bool createDirectory(const char *parent, const char *name) override
    {
        const std::string url = joinURL(joinURL(baseURL(), scc::text(parent)), scc::text(name));
        return executeSVNCommand("", {executable, "mkdir", "--non-interactive", "-m", "DravoWorks Generated", "--", url},
                                 nullptr);
    }

    // "svn log" of the file, as the client prints it.
    const char *history(const char *p) override
    {
        Strings out;
        if (!executeSVNCommand(localRoot, {executable, "log", "--non-interactive", "--limit", std::to_string(kHistoryLimit),
                                           "--", scc::text(p)},
                               &out))
            return nullptr;
        historyText.clear();
        for (const std::string &line : out) {
            historyText += line;
            historyText += '\n';
        }
        return historyText.c_str();
    }

    // Scheduled for deletion with the local file kept, then committed with the comment.
    bool removeFile(const char *p, const char *c) override
    {
        const std::string path = scc::text(p);
        const std::string comment = c ? std::string(c) : std::string("no comment");
        if (!executeSVNCommand(localRoot, {executable, "delete", "--non-interactive", "--keep-local", "--", path}, nullptr))
            return false;
        const bool committed =
            executeSVNCommand(localRoot, {executable, "commit", "--non-interactive", "-m", comment, "--", path}, nullptr);
        // The directory's status is read again on the next question.
        std::string name;
        directoryCache.erase(scc::getLocalDirectory(localRoot, path, name));
        return committed;
    }

    const char *getLastErrorCommand() override { return lastErrorCommand.c_str(); }
    const char *getLastError() override { return lastError.c_str(); }

    void preMulti() override
    {
        batching = true;
        batchCommand.clear();
        batchOptions.clear();
        batchFiles.clear();
    }

    bool postMulti() override
    {
        if (!batchFiles.empty()) {
            std::vector<std::string> args{executable, batchCommand};
            args.insert(args.end(), batchOptions.begin(), batchOptions.end());
            batchOptions.clear();
            args.push_back("--");
            args.insert(args.end(), batchFiles.begin(), batchFiles.end());
            const bool done = batchCommand == "update" ? runUpdate(localRoot, args) : executeSVNCommand(localRoot, args, nullptr);
            if (!done && batchCommand != "update")
                return false;
            for (const std::string &f : batchFiles)
                saved(f.c_str());
            // An update that ran but met conflicts has ended the batch all the same.
            batching = false;
            return done;
        }
        batching = false;
        return true;
    }

    virtual ~Dravosvn() = default;

private:
    // The text after "label " of the client's info line that begins with the label.
    static std::string infoField(const Strings &lines, const std::string &label)
    {
        for (const std::string &line : lines)
            if (line.rfind(label, 0) == 0)
                return line.size() > label.size() + 1 ? line.substr(label.size() + 1) : std::string();
        return std::string();
    }

    // The path of `url` below `base` ("/" for the base itself, "/a/b" below it), compared
    // component by component; none when `url` is not inside `base`.
    static std::optional<std::string> pathBelow(const std::string &url, std::string base)
    {
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        if (base.empty() || url.compare(0, base.size(), base) != 0)
            return std::nullopt;
        std::string rest = url.substr(base.size());
        if (!rest.empty() && rest.front() != '/')
            return std::nullopt;
        while (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        return rest.empty() ? std::string("/") : rest;
    }

    // A local root that is a working copy already is mapped only to its own URL (a remote root
    // from an older mapping or a typing slip would give every file a name the repository does
    // not have). Another spelling of the same URL counts as the same. A refused mapping takes
    // the working copy's URL as the remote root, so that files are still named right.
    bool mapsWorkingCopy(const std::string &url)
    {
        if (url.empty() || sameURL(url, remoteRoot))
            return true;
        Strings info;
        if (executeSVNCommand("", {executable, "info", "--non-interactive", "--", remoteRoot}, &info)
            && sameURL(url, infoField(info, "URL:"))) {
            // Files are named in the client's own spelling.
            remoteRoot = url;
            return true;
        }
        lastErrorCommand = "info";
        lastError = "the working copy " + localRoot + " is a copy of " + url + ", not of " + remoteRoot;
        remoteRoot = url;
        return false;
    }

    static bool sameURL(std::string a, std::string b)
    {
        while (!a.empty() && a.back() == '/')
            a.pop_back();
        while (!b.empty() && b.back() == '/')
            b.pop_back();
        return a == b;
    }

    // The URL of the login (or the settings): the client's form of it once a login read it.
    const std::string &baseURL() const { return canonicalURL.empty() ? repositoryURL : canonicalURL; }

    // Joins a URL and a path inside it with exactly one "/" between them and none at the end.
    static std::string joinURL(std::string base, const std::string &path)
    {
        std::string rest = path;
        while (!rest.empty() && rest.front() == '/')
            rest.erase(0, 1);
        while (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        while (base.size() > 1 && base.back() == '/' && base[base.size() - 2] != '/')
            base.pop_back();
        if (rest.empty())
            return base;
        if (!base.empty() && base.back() == '/')
            return base + rest;
        return base + "/" + rest;
    }

    // Through the providers' safe save (the old file kept on any failure); false with lastError
    // naming the file and the reason.
    bool writeLines(const std::string &file, const Strings &lines)
    {
        std::string text;
        for (const std::string &line : lines)
            text += line + '\n';
        std::string error;
        if (scc::saveFile(file, text, error))
            return true;
        lastError = "cannot write " + error;
        return false;
    }

    // Runs the command; a non-zero result or any error line is a failure, which stores the
    // sub-command and the error lines and leaves `output` alone.
    //
    // The login's user name and password go with every command (any of them may contact the
    // repository): the name as an option, the password on the client's standard input, never
    // as an argument (every local user can read the process list), and the client is told not
    // to keep either in its credential cache, which may hold them in the clear.
    bool executeSVNCommand(const std::string &directory, const std::vector<std::string> &commandArgs, Strings *output)
    {
        if (!host)
            return false;
        std::vector<std::string> args(commandArgs.begin(), commandArgs.begin() + std::min<std::size_t>(2, commandArgs.size()));
        if (!userName.empty() || !password.empty())
            args.push_back("--no-auth-cache");
        if (!userName.empty()) {
            args.push_back("--username");
            args.push_back(userName);
        }
        if (!password.empty())
            args.push_back("--password-from-stdin");
        if (commandArgs.size() > 2)
            args.insert(args.end(), commandArgs.begin() + 2, commandArgs.end());
        // The client reads the password up to the end of the first line.
        const std::string input = password + "\n";
        HostLines argv, out, err;
        for (const std::string &a : args)
            argv.push_back(a.c_str());
        const int result = host->runCommand(argv, directory.c_str(), out, err, password.empty() ? nullptr : input.c_str());
        if (result != 0 || !err.empty()) {
            lastErrorCommand = args.size() > 1 ? args[1] : std::string();
            lastError = scc::joinErrorLines(err);
            if (lastError.empty() && result != 0)
                lastError = result < 0 ? "the client could not be run" : "the client ended with status " + std::to_string(result);
            return false;
        }
        if (output) {
            output->clear();
            for (const char *line : out)
                output->push_back(line ? line : "");
        }
        return true;
    }

    // An update that meets a conflicting change ends with status 0 and nothing on its error
    // stream: it leaves the conflict in the working copy and names it on its report, "C" in one
    // of the four state columns of an item line ("C    main.c" text, " C   main.c" properties,
    // "   C main.c" tree). Such an update has failed for the user: the file now holds the
    // conflict markers (or the tree a conflict) to resolve before anything is checked in.
    bool runUpdate(const std::string &directory, const std::vector<std::string> &args)
    {
        Strings out;
        if (!executeSVNCommand(directory, args, &out))
            return false;
        std::string conflicted;
        for (const std::string &line : out) {
            if (line.size() < 6 || line[4] != ' ' || line.find_first_not_of(" ADUCGE") < 4
                || line.substr(0, 4).find('C') == std::string::npos)
                continue;
            conflicted += (conflicted.empty() ? "" : ", ") + line.substr(5);
        }
        if (conflicted.empty())
            return true;
        lastErrorCommand = "update";
        lastError = "conflicting changes in " + conflicted
            + ": the working copy holds both sides; resolve the conflict before checking in";
        return false;
    }

    const SVNFileStatus *getFileStatus(const std::string &path)
    {
        std::string name;
        const std::string directory = scc::getLocalDirectory(localRoot, path, name);
        auto it = directoryCache.find(directory);
        if (it == directoryCache.end()) {
            auto entry = std::make_unique<DirectoryStatus>();
            Strings out;
            if (executeSVNCommand(directory,
                                  {executable, "status", "--non-interactive", "--non-recursive", "--show-updates", "--verbose"},
                                  &out)) {
                entry->valid = true;
                parseStatusOutput(entry->records, out);
            }
            it = directoryCache.emplace(directory, std::move(entry)).first;
        }
        if (!it->second->valid)
            return nullptr;
        auto record = it->second->records.find(name);
        return record == it->second->records.end() ? nullptr : &record->second;
    }

    // The report's layout, per item line: column 1 the item's state ("?" unversioned, "!"
    // missing, "A" added, "M" modified), column 6 "K" for a lock held here, column 9 "*" for a
    // newer revision in the repository, then from column 10 the working revision, the
    // last-changed revision, the author and the path (which may hold blanks). The last line
    // names the revision the status was checked against and is no item; a summary of
    // conflicts may follow it.
    static void parseStatusOutput(std::unordered_map<std::string, SVNFileStatus> &records, Strings &lines)
    {
        static const std::string against = "Status against revision:";
        std::string head;
        auto end = std::find_if(lines.begin(), lines.end(),
                                [](const std::string &line) { return line.rfind(against, 0) == 0; });
        if (end != lines.end()) {
            const auto digits = end->find_first_not_of(' ', against.size());
            if (digits != std::string::npos)
                head = end->substr(digits, kMaxRevision);
        } else if (!lines.empty()) {
            end = std::prev(lines.end());
        }
        for (auto it = lines.begin(); it != end; ++it) {
            const std::string &line = *it;
            if (line.size() < 10)
                continue;
            SVNFileStatus record;
            const char state = line[0];
            if (state == '?')
                continue;
            // A conflicted file holds both sides of the conflict: it differs from the base.
            record.modified = state == '!' || state == 'A' || state == 'M' || state == 'C';
            record.headRevision = head;
            record.locked = line[5] == 'K';
            record.outOfDate = line[8] == '*';
            std::size_t i = 9;
            auto skipBlanks = [&] {
                while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                    ++i;
            };
            auto word = [&] {
                const std::size_t start = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                    ++i;
                return line.substr(start, i - start);
            };
            skipBlanks();
            record.workingRevision = word().substr(0, kMaxRevision);
            skipBlanks();
            record.lastChangedRevision = word().substr(0, kMaxRevision);
            skipBlanks();
            word();
            skipBlanks();
            if (i >= line.size())
                continue;
            record.filePath = line.substr(i);
            record.statusLine = line;
            records[record.filePath] = std::move(record);
        }
    }

    SourceCodeControlSystemProviderInterfaceHelpers *host = nullptr;
    std::string executable;
    std::string repositoryURL;
    // The client's form of the login's URL (empty before a login).
    std::string canonicalURL;
    std::string userName;
    // Held in memory only, for the lifetime of the login.
    std::string password;
    std::string localRoot;
    std::string remoteRoot;
    bool lockSupported = false;
    // Keyed by the directory text; lookups cost one hash whatever the number of directories.
    std::unordered_map<std::string, std::unique_ptr<DirectoryStatus>> directoryCache;
    std::string lastErrorCommand;
    std::string lastError;
    std::string historyText;
    bool batching = false;
    std::string batchCommand;
    std::vector<std::string> batchOptions;
    std::vector<std::string> batchFiles;
    std::vector<std::string> remoteEntries;
    std::vector<std::string>::iterator remoteCursor = remoteEntries.begin();
};

} // namespace

extern "C" __attribute__((visibility("default"))) SourceCodeControlSystemProviderInterface *
AllocateSourceCodeControlSystemInterface()
{
    return new Dravosvn;
}

extern "C" __attribute__((visibility("default"))) void
ReleaseSourceCodeControlSystemInterface(SourceCodeControlSystemProviderInterface *provider)
{
    delete static_cast<Dravosvn *>(provider);
}

extern "C" __attribute__((visibility("default"))) SourceCodeControlSystemProviderExtension *
GetSourceCodeControlSystemExtension(SourceCodeControlSystemProviderInterface *provider)
{
    return provider ? static_cast<Dravosvn *>(provider) : nullptr;
}
