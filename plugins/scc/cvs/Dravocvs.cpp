// The CVS provider: every operation is one or two runs of the cvs client through the host's
// runCommand, and the status of a working-copy directory is read once with "status -l" (and
// "editors -l" when edits are tracked) and answered from a cache afterwards.
#include "ide/explorer/SourceCodeControlProvider.h"
#include "plugins/scc/ProviderText.h"
#include "plugins/scc/SafeWrite.h"
#include "plugins/scc/cvs/CvsPassFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;
using HostLines = SourceCodeControlSystemProviderInterfaceHelpers::StringList;

struct CVSFileStatus
{
    bool modified = false;
    bool outOfDate = false;
    bool edited = false;
    std::string statusText;
    std::string workingRevision;
    std::string repositoryRevision;
};

using FileMap = std::map<std::string, CVSFileStatus>;

struct Phrase
{
    const char *text;
    bool modified;
    bool outOfDate;
};

// Status phrases of the client's report, tried in this order; the first found wins. Any other
// phrase (a file only scheduled for addition or removal) gives no record.
constexpr Phrase kPhrases[] = {
    {"Up-to-date", false, false},
    {"Locally Modified", true, false},
    {"File had conflicts on merge", true, false},
    // The file still holds the markers an update left (the client's state right after it).
    {"Unresolved Conflict", true, false},
    {"Needs Merge", true, true},
    {"Needs Checkout", false, true},
    {"Needs Patch", false, true},
};

bool isWorkingCopy(const std::string &directory)
{
    std::ifstream f(directory + "/CVS/Repository");
    return bool(f);
}

// A file argument that begins with "-" would be read as an option: it is passed as "./name".
std::string fileArgument(const std::string &path)
{
    return scc::looksLikeOption(path) ? "./" + path : path;
}

class Dravocvs : public SourceCodeControlSystemProviderInterface, public SourceCodeControlSystemProviderExtension
{
public:
    void init(SourceCodeControlSystemProviderInterfaceHelpers *h) override { host = h; }

    bool setOption(const char *name, const char *value) override
    {
        const std::string key = scc::text(name);
        if (key == "Environment/Source Code Control/CVSExecutable")
            executable = scc::text(value);
        else if (key == "Environment/Source Code Control/CVSRoot")
            root = scc::text(value);
        else if (key == "Environment/Source Code Control/CVSLoginRequired")
            loginRequired = scc::yes(value);
        else if (key == "Environment/Source Code Control/CVSEditSupported")
            editSupported = scc::yes(value);
        else
            return false;
        return true;
    }

    int iterateRepositoryList() override { return 1; }
    const char *getRepositoryListEntry() override { return root.c_str(); }

    // With a login required, the password goes into the client's password file in the client's
    // own scrambled form, as its login command would store it: the client's login takes no
    // password argument and asks on the terminal, and an argument would show the password in
    // the process list. The new entry is then tried with one harmless client run ("version",
    // which asks the server for its version); when the server refuses it (or cannot be
    // reached), the entry the file held before is put back, so a mistyped password never
    // locks the user's own client out.
    bool login(const char *user, const char *pass, const char *repository) override
    {
        batchCommand.clear();
        userName = scc::text(user);
        password = scc::text(pass);
        root = scc::text(repository);
        if (!loginRequired)
            return true;
        const std::string file = cvspass::passFilePath();
        std::string earlier, error;
        const bool hadEntry = cvspass::entryLine(file, cvspass::canonicalRoot(root, userName), earlier);
        if (!cvspass::store(file, root, userName, password, error)) {
            lastErrorCommand = "login";
            lastError = error;
            return false;
        }
        Strings out;
        if (executeCVSCommand("version", {}, {}, "", {}, out) == 0) {
            // What the file held before this IDE's first login is what a logout puts back.
            if (!storedEntry) {
                storedEntry = true;
                entryBeforeLogin = hadEntry;
                earlierEntry = earlier;
            }
            return true;
        }
        const std::string refusal = lastError;
        cvspass::restore(file, root, userName, hadEntry, earlier, error);
        password.clear();
        lastErrorCommand = "login";
        lastError = refusal.empty() ? std::string("the server did not accept the login") : refusal;
        return false;
    }

    // Takes back only what the login added: an entry the user's own client login had made
    // before stays as it was (the user's next "cvs update" still gets in).
    bool logout() override
    {
        if (loginRequired && storedEntry) {
            std::string error;
            cvspass::restore(cvspass::passFilePath(), root, userName, entryBeforeLogin, earlierEntry, error);
        }
        storedEntry = false;
        entryBeforeLogin = false;
        earlierEntry.clear();
        password.clear();
        refresh();
        return true;
    }

    bool setRoots(const char *local) override
    {
        const std::string directory = scc::text(local);
        std::ifstream f(directory + "/CVS/Repository");
        if (!f)
            return false;
        std::string line;
        std::getline(f, line);
        if (line.size() > 1023)
            line.resize(1023);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        localRoot = directory;
        remoteRoot = line;
        return true;
    }

    bool setRoots(const char *local, const char *remote) override
    {
        localRoot = scc::absoluteRoot(local);
        std::vector<std::string> parts;
        scc::splitString(scc::text(local), "/", parts);
        if (parts.empty())
            return false;
        const std::string leaf = parts.back();
        std::string parent;
        if (parts.size() >= 2) {
            for (std::size_t i = 0; i + 1 < parts.size(); ++i)
                parent += "/" + parts[i];
        } else {
            parent = parts.front();
        }
        if (isWorkingCopy(localRoot))
            return true;
        Strings out;
        return executeCVSCommand("checkout", {}, {"-l", "-d", leaf}, parent, {scc::text(remote)}, out) == 0;
    }

    const char *getLocalRoot() override { return localRoot.c_str(); }
    const char *getRemoteRoot() override { return remoteRoot.c_str(); }
    bool checkOutSupported() override { return editSupported; }

    bool refresh() override
    {
        directoryCache.clear();
        return true;
    }

    bool status(const char *path, bool &controlled, bool &checkedOut, bool &different, bool &oldVersion,
                const char *&providerStatus, const char *&localRevision, const char *&remoteRevision) override
    {
        controlled = false;
        if (const CVSFileStatus *record = getFileStatus(scc::text(path))) {
            controlled = true;
            different = record->modified;
            oldVersion = record->outOfDate;
            checkedOut = record->edited;
            providerStatus = record->statusText.c_str();
            localRevision = record->workingRevision.c_str();
            remoteRevision = record->repositoryRevision.c_str();
            return true;
        }
        Strings out;
        if (executeCVSCommand("rls", {"-q"}, {"-e"}, "", {remoteRoot + "/" + scc::text(path)}, out) == 0) {
            for (const std::string &line : out) {
                if (!line.empty() && line.front() == '/') {
                    controlled = true;
                    different = true;
                    oldVersion = true;
                    checkedOut = false;
                    providerStatus = "missing";
                    localRevision = "";
                    remoteRevision = "";
                    return true;
                }
            }
        }
        return false;
    }

    bool addFile(const char *p, const char *c) override
    {
        const std::string path = scc::text(p);
        const std::string comment = c && *c ? std::string(c) : std::string("no comment");
        std::vector<std::string> parts;
        scc::splitString(path, "/", parts);
        if (parts.empty())
            return false;
        std::string current = localRoot;
        Strings out;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const std::string next = current + "/" + parts[i];
            if (!isWorkingCopy(next)) {
                if (executeCVSCommand("add", {}, {}, current, {fileArgument(parts[i])}, out) != 0)
                    return false;
                directoryCache.erase(next);
            }
            current = next;
        }
        if (executeCVSCommand("add", {}, {}, current, {fileArgument(parts.back())}, out) != 0)
            return false;
        if (batching) {
            if (batchCommand.empty()) {
                batchCommand = "commit";
                batchOptions = {"-m", comment};
            }
            batchFiles.push_back(path);
            return true;
        }
        if (executeCVSCommand("commit", {}, {"-m", comment}, localRoot, {fileArgument(path)}, out) != 0)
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
        if (executeCVSCommand("status", {}, {"-l"}, directory, {fileArgument(name)}, out) == 0) {
            parseStatusOutput(it->second, out);
            if (editSupported && executeCVSCommand("editors", {}, {}, directory, {fileArgument(name)}, out) == 0)
                parseEditorsOutput(it->second, out);
        }
        return true;
    }

    bool getFile(const char *p, bool merge) override
    {
        const std::string path = scc::text(p);
        if (batching) {
            if (batchCommand.empty()) {
                batchCommand = "update";
                batchOptions = merge ? Strings{} : Strings{"-C"};
            }
            batchFiles.push_back(path);
            return true;
        }
        Strings out;
        const bool done = executeCVSCommand("update", {}, merge ? Strings{} : Strings{"-C"}, localRoot,
                                            {fileArgument(path)}, out) == 0
            && noConflicts(out);
        // A conflicted file's state changed too: it is read again either way.
        saved(p);
        return done;
    }

    bool getTo(const char *p, const char *revision, const char *outputFile) override
    {
        Strings out;
        if (executeCVSCommand("update", {}, {"-p", "-r", scc::text(revision)}, localRoot, {fileArgument(scc::text(p))}, out)
            != 0)
            return false;
        std::string text;
        for (const std::string &line : out)
            text += line + '\n';
        std::string error;
        if (!scc::saveFile(scc::text(outputFile), text, error)) {
            lastErrorCommand = "update";
            lastError = "cannot write " + error;
            return false;
        }
        return true;
    }

    bool checkout(const char *p, const char *, bool updateModified) override
    {
        const std::string path = scc::text(p);
        Strings out;
        const CVSFileStatus *record = getFileStatus(path);
        if (record && record->modified && updateModified) {
            if (executeCVSCommand("update", {}, {"-C"}, localRoot, {fileArgument(path)}, out) != 0)
                return false;
        }
        if (executeCVSCommand("edit", {}, {}, localRoot, {fileArgument(path)}, out) != 0)
            return false;
        return saved(p);
    }

    // The client's unedit takes no option to answer its question: it asks on its standard
    // input whether a modified file is to be reverted, and the answer is given there. Keeping
    // the local changes (`revert` false) gives up the edit and puts the changed text back.
    bool undoCheckout(const char *p, bool revert) override
    {
        const std::string path = scc::text(p);
        const std::string file = localRoot + "/" + path;
        std::string kept;
        bool haveKept = false;
        if (!revert) {
            std::ifstream in(file, std::ios::binary);
            if (in) {
                kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                haveKept = true;
            }
        }
        Strings out;
        const std::string answer = "y\n";
        if (executeCVSCommand("unedit", {}, {}, localRoot, {fileArgument(path)}, out, &answer) != 0)
            return false;
        if (!revert) {
            if (haveKept && !restore(file, kept)) {
                lastErrorCommand = "unedit";
                lastError = "cannot write back the local changes of " + file;
                return false;
            }
            return saved(p);
        }
        if (executeCVSCommand("update", {}, {"-C"}, localRoot, {fileArgument(path)}, out) != 0)
            return false;
        return saved(p);
    }

    bool checkin(const char *p, const char *c) override
    {
        const std::string path = scc::text(p);
        if (batching) {
            if (batchCommand.empty()) {
                batchCommand = "commit";
                batchOptions = {"-m", c ? std::string(c) : std::string("no comment")};
            }
            batchFiles.push_back(path);
            return true;
        }
        const std::string comment = c && *c ? std::string(c) : std::string("no comment");
        Strings out;
        if (executeCVSCommand("commit", {}, {"-m", comment}, localRoot, {fileArgument(path)}, out) != 0)
            return false;
        return saved(p);
    }

    bool merged(const char *, const char *) override { return false; }
    const char *getRoot() override { return "."; }
    bool refreshDirectoriesList(const char *) override { return true; }

    int iterateRemoteDirectory(const char *p, bool directories) override
    {
        remoteEntries.clear();
        remoteCursor = 0;
        Strings out;
        if (executeCVSCommand("rls", {"-q"}, {"-e"}, "", {scc::text(p)}, out) != 0)
            return 0;
        for (const std::string &line : out) {
            std::vector<std::string> tokens;
            if (directories && !line.empty() && line.front() == 'D') {
                scc::splitString(line, "/", tokens);
                if (tokens.size() >= 2)
                    remoteEntries.push_back(tokens[1]);
            } else if (!directories && !line.empty() && line.front() == '/') {
                scc::splitString(line, "/", tokens);
                if (!tokens.empty())
                    remoteEntries.push_back(tokens[0]);
            }
        }
        return int(remoteEntries.size());
    }

    const char *getRemoteDirectoryEntry() override
    {
        if (remoteCursor >= remoteEntries.size())
            return "";
        return remoteEntries[remoteCursor++].c_str();
    }

    // Imports an empty directory from a private scratch directory, so that nothing but the new
    // directory reaches the repository.
    bool createDirectory(const char *parent, const char *name) override
    {
        const std::string module = parent ? scc::text(parent) + "/" + scc::text(name) : scc::text(name);
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "dravocvs-import-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) {
            lastErrorCommand = "import";
            lastError = "cannot make a scratch directory for the import";
            return false;
        }
        const std::string scratch(buffer.data());
        Strings out;
        const int result = executeCVSCommand("import", {}, {"-m", "DravoWorks Generated", module, userName, "start"}, scratch,
                                             {}, out);
        std::filesystem::remove_all(scratch, ec);
        return result == 0;
    }

    // "cvs log" of the file, as the client prints it: the file's header, then its revisions
    // newest first with their dates, authors and comments.
    const char *history(const char *p) override
    {
        Strings out;
        if (executeCVSCommand("log", {}, {}, localRoot, {fileArgument(scc::text(p))}, out) != 0)
            return nullptr;
        historyText.clear();
        for (const std::string &line : out) {
            historyText += line;
            historyText += '\n';
        }
        return historyText.c_str();
    }

    // The client removes only a file that is gone from the working copy: the file is kept in a
    // copy beside it while "remove -f" deletes it and the commit sends the removal, and is put
    // back under its name afterwards, whatever the commit did. A removal the commit refused is
    // taken back ("add" of a removed file restores its entry).
    bool removeFile(const char *p, const char *c) override
    {
        const std::string path = scc::text(p);
        const std::string comment = c && *c ? std::string(c) : std::string("no comment");
        const std::string file = localRoot + "/" + path;
        const std::string kept = file + ".dravocvs-kept";
        std::error_code ec;
        std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            lastErrorCommand = "remove";
            lastError = "cannot keep a copy of " + file + ": " + ec.message();
            return false;
        }
        std::string name;
        const std::string directory = scc::getLocalDirectory(localRoot, path, name);
        Strings out;
        bool removed = executeCVSCommand("remove", {}, {"-f"}, directory, {fileArgument(name)}, out) == 0;
        bool committed = false;
        if (removed) {
            committed = executeCVSCommand("commit", {}, {"-m", comment}, directory, {fileArgument(name)}, out) == 0;
            if (!committed) {
                const std::string command = lastErrorCommand, error = lastError;
                Strings ignored;
                std::filesystem::rename(kept, file, ec);
                executeCVSCommand("add", {}, {}, directory, {fileArgument(name)}, ignored);
                lastErrorCommand = command;
                lastError = error;
            }
        }
        if (std::filesystem::exists(kept, ec)) {
            std::filesystem::rename(kept, file, ec);
            if (ec && committed) {
                lastErrorCommand = "remove";
                lastError = "the file was removed from the repository, but its local copy stays in " + kept + ": "
                    + ec.message();
                directoryCache.erase(directory);
                return false;
            }
        }
        directoryCache.erase(directory);
        return removed && committed;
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
            Strings files;
            for (const std::string &f : batchFiles)
                files.push_back(fileArgument(f));
            Strings out;
            const bool ran = executeCVSCommand(batchCommand, {}, batchOptions, localRoot, files, out) == 0;
            if (!ran && batchCommand != "update")
                return false;
            const bool done = ran && (batchCommand != "update" || noConflicts(out));
            for (const std::string &f : batchFiles)
                saved(f.c_str());
            batchCommand.clear();
            batchOptions.clear();
            batchFiles.clear();
            // An update that ran but met conflicts has ended the batch all the same.
            if (!done) {
                batching = false;
                return false;
            }
        }
        batching = false;
        return true;
    }

    virtual ~Dravocvs() = default;

private:
    static bool restore(const std::string &file, const std::string &contents)
    {
        std::error_code ec;
        std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
        std::string error;
        return scc::saveFile(file, contents, error);
    }

    // An update that merges a conflicting change into a changed file ends with status 0: it
    // writes both sides with conflict markers into the file and names it on a line
    // "C <path>". That update has failed for the user, who must resolve the conflict first.
    bool noConflicts(const Strings &updateOutput)
    {
        std::string conflicted;
        for (const std::string &line : updateOutput) {
            if (line.size() > 2 && line[0] == 'C' && line[1] == ' ')
                conflicted += (conflicted.empty() ? "" : ", ") + line.substr(2);
        }
        if (conflicted.empty())
            return true;
        lastErrorCommand = "update";
        lastError = "conflicting changes in " + conflicted
            + ": the file holds both sides between conflict markers; resolve the conflict before checking in";
        return false;
    }

    // Runs `executable -d root globals sub options arguments`. A non-zero result or any error
    // line stores the sub-command and the error lines; only a non-zero result is a failure
    // for the callers. The output lines are copied in either case.
    int executeCVSCommand(const std::string &sub, const Strings &globals, const Strings &options,
                          const std::string &directory, const Strings &arguments, Strings &output,
                          const std::string *input = nullptr)
    {
        output.clear();
        if (!host)
            return -1;
        Strings args{executable, "-d", root};
        args.insert(args.end(), globals.begin(), globals.end());
        args.push_back(sub);
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), arguments.begin(), arguments.end());
        HostLines argv, out, err;
        for (const std::string &a : args)
            argv.push_back(a.c_str());
        const int result = host->runCommand(argv, directory.c_str(), out, err, input ? input->c_str() : nullptr);
        if (result != 0 || !err.empty()) {
            lastErrorCommand = sub;
            lastError = scc::joinErrorLines(err);
            if (lastError.empty() && result != 0)
                lastError = result < 0 ? "the client could not be run" : "the client ended with status " + std::to_string(result);
        }
        for (const char *line : out)
            output.push_back(line ? line : "");
        return result;
    }

    const CVSFileStatus *getFileStatus(const std::string &path)
    {
        std::string name;
        const std::string directory = scc::getLocalDirectory(localRoot, path, name);
        auto it = directoryCache.find(directory);
        if (it == directoryCache.end()) {
            Strings out;
            if (executeCVSCommand("status", {}, {"-l"}, directory, {}, out) != 0)
                return nullptr;
            FileMap records;
            parseStatusOutput(records, out);
            it = directoryCache.emplace(directory, std::move(records)).first;
            if (editSupported && executeCVSCommand("editors", {}, {"-l"}, directory, {}, out) == 0)
                parseEditorsOutput(it->second, out);
        }
        auto record = it->second.find(name);
        return record == it->second.end() ? nullptr : &record->second;
    }

    // The report holds one block per file:
    //   "File: <name><blanks or tabs>Status: <phrase>"
    //   ""
    //   "   Working revision:\t<rev>[\t<date>]"
    //   "   Repository revision:\t<rev>\t<path>,v"
    // followed by further lines (commit identifier, sticky tag, date, options) that hold no
    // "File:" and are passed over.
    static void parseStatusOutput(FileMap &records, const Strings &lines)
    {
        bool recognised = false;
        bool modified = false, outOfDate = false;
        std::string phrase, working, repository, name;
        auto revisionAfter = [](const std::string &line, const char *label, std::string &value) {
            const auto at = line.find(label);
            if (at == std::string::npos)
                return;
            const auto start = at + std::string(label).size();
            auto end = line.find_first_of(" \t\r\n", start);
            value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string &line = lines[i];
            if (line.empty())
                continue;
            const auto file = line.find("File:");
            if (file != std::string::npos) {
                const auto statusAt = line.find("Status:", file);
                if (statusAt != std::string::npos) {
                    const std::string rest = statusAt + 8 <= line.size() ? line.substr(statusAt + 8) : std::string();
                    for (const Phrase &p : kPhrases) {
                        if (rest.find(p.text) != std::string::npos) {
                            phrase = p.text;
                            modified = p.modified;
                            outOfDate = p.outOfDate;
                            recognised = true;
                            break;
                        }
                    }
                    std::size_t end = statusAt;
                    while (end > file + 6 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
                        --end;
                    name = end > file + 6 ? line.substr(file + 6, end - (file + 6)) : std::string();
                }
            }
            if (recognised && i + 3 < lines.size()) {
                revisionAfter(lines[i + 2], "Working revision:\t", working);
                revisionAfter(lines[i + 3], "Repository revision:\t", repository);
                CVSFileStatus &record = records[name];
                record.modified = modified;
                record.outOfDate = outOfDate;
                record.edited = false;
                record.statusText = phrase;
                record.workingRevision = working;
                record.repositoryRevision = repository;
                recognised = false;
                i += 4;
            }
        }
    }

    // "<file>\t<user>\t<time>\t<host>\t<directory>"; a further editor of the same file is a
    // line that begins with a tab.
    static void parseEditorsOutput(FileMap &records, const Strings &lines)
    {
        for (const std::string &line : lines) {
            std::vector<std::string> tokens;
            scc::splitString(line, "\t", tokens);
            if (tokens.empty())
                continue;
            auto it = records.find(tokens.front());
            if (it != records.end())
                it->second.edited = true;
        }
    }

    SourceCodeControlSystemProviderInterfaceHelpers *host = nullptr;
    bool loginRequired = false;
    bool editSupported = false;
    std::string executable;
    std::string root;
    std::string userName;
    // Held in memory only; the password file holds it in the client's scrambled form.
    std::string password;
    // Whether a login of this IDE stored the root's entry, and the line the password file held
    // for the root before that (entryBeforeLogin: there was one).
    bool storedEntry = false;
    bool entryBeforeLogin = false;
    std::string earlierEntry;
    std::string localRoot;
    std::string remoteRoot;
    std::map<std::string, FileMap> directoryCache;
    std::string lastErrorCommand;
    std::string lastError;
    std::string historyText;
    bool batching = false;
    std::string batchCommand;
    Strings batchOptions;
    Strings batchFiles;
    Strings remoteEntries;
    std::size_t remoteCursor = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) SourceCodeControlSystemProviderInterface *
AllocateSourceCodeControlSystemInterface()
{
    return new Dravocvs;
}

extern "C" __attribute__((visibility("default"))) void
ReleaseSourceCodeControlSystemInterface(SourceCodeControlSystemProviderInterface *provider)
{
    delete static_cast<Dravocvs *>(provider);
}

extern "C" __attribute__((visibility("default"))) SourceCodeControlSystemProviderExtension *
GetSourceCodeControlSystemExtension(SourceCodeControlSystemProviderInterface *provider)
{
    return provider ? static_cast<Dravocvs *>(provider) : nullptr;
}
