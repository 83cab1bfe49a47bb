// The contract between the IDE and a source-control provider plug-in: the provider object's
// operations in their fixed slot order, the host's one call-back, and the two plain C exports
// a plug-in library offers. Header only and free of Qt, so that plug-ins include it without
// linking any IDE library.
//
// Texts cross the contract as zero-terminated 8-bit strings. A text a provider returns points
// into storage the provider owns and stays valid until the provider changes that value; the
// host copies it at once. Lines the host hands back from runCommand stay valid until the next
// runCommand call and are copied by the provider.
#pragma once

#include <vector>

// Implemented by the host (SourceCodeControlSystem) and handed to the provider's init.
class SourceCodeControlSystemProviderInterfaceHelpers
{
public:
    using StringList = std::vector<const char *>;

    // Runs `arguments` (the program first, looked up along PATH; never through a shell) in
    // `directory` (the current directory when null, empty or not enterable), waits for its end
    // and appends its standard output and standard error, split into lines, to the two lists.
    // `input`, when not null, is written to the child's standard input, which is then closed;
    // without it the child reads end of file at once, so a client never waits on a prompt.
    // This is how secrets reach a client: never as an argument, which every local user can
    // read in the process list.
    // Result: the exit status as a signed 8-bit number (0 success), -1 for an empty argument
    // list, a program that could not be started or a child ended by a signal.
    virtual int runCommand(StringList arguments, const char *directory, StringList &output,
                           StringList &errors, const char *input = nullptr) = 0;

protected:
    ~SourceCodeControlSystemProviderInterfaceHelpers() = default;
};

// The provider object of a plug-in. Paths are relative to the local root with "/" between the
// components. The host never deletes a provider: the plug-in's release export does, through
// the provider class's own virtual destructor.
class SourceCodeControlSystemProviderInterface
{
public:
    virtual void init(SourceCodeControlSystemProviderInterfaceHelpers *host) = 0;
    // True when `name` is one of the provider's setting keys (a null value counts as "").
    virtual bool setOption(const char *name, const char *value) = 0;
    virtual int iterateRepositoryList() = 0;
    virtual const char *getRepositoryListEntry() = 0;
    virtual bool login(const char *user, const char *password, const char *repository) = 0;
    virtual bool logout() = 0;
    virtual bool setRoots(const char *localRoot) = 0;
    virtual bool setRoots(const char *localRoot, const char *remoteRoot) = 0;
    virtual const char *getLocalRoot() = 0;
    virtual const char *getRemoteRoot() = 0;
    virtual bool checkOutSupported() = 0;
    virtual bool refresh() = 0;
    // On false `controlled` is false and the other out-parameters are untouched.
    virtual bool status(const char *path, bool &controlled, bool &checkedOut, bool &different,
                        bool &oldVersion, const char *&providerStatus, const char *&localRevision,
                        const char *&remoteRevision) = 0;
    virtual bool addFile(const char *path, const char *comment) = 0;
    virtual bool saved(const char *path) = 0;
    virtual bool getFile(const char *path, bool merge) = 0;
    virtual bool getTo(const char *path, const char *revision, const char *outputFile) = 0;
    virtual bool checkout(const char *path, const char *comment, bool updateModified) = 0;
    virtual bool undoCheckout(const char *path, bool revert) = 0;
    virtual bool checkin(const char *path, const char *comment) = 0;
    virtual bool merged(const char *path, const char *revision) = 0;
    virtual const char *getRoot() = 0;
    virtual bool refreshDirectoriesList(const char *path) = 0;
    virtual int iterateRemoteDirectory(const char *path, bool directories) = 0;
    virtual const char *getRemoteDirectoryEntry() = 0;
    virtual bool createDirectory(const char *parent, const char *name) = 0;
    // The short name of the last failing command and its error lines joined by line feeds.
    virtual const char *getLastErrorCommand() = 0;
    virtual const char *getLastError() = 0;
    // Bracket a run over several files; postMulti runs what the run deferred.
    virtual void preMulti() {}
    virtual bool postMulti() { return true; }

protected:
    ~SourceCodeControlSystemProviderInterface() = default;
};

// Operations a provider may offer beyond the fixed contract above, whose slot order stays as
// it is so that plug-ins built before these existed go on working. A plug-in that has them
// exports GetSourceCodeControlSystemExtension, which hands them out for one of its provider
// objects (null: none). Paths and texts as above.
class SourceCodeControlSystemProviderExtension
{
public:
    // The file's revisions, newest first, as the text to show (lines separated by line feeds);
    // null on failure, with getLastErrorCommand and getLastError saying why.
    virtual const char *history(const char *path) = 0;
    // Takes the file out of source control with the comment (null: none), keeping the local
    // file; false on failure.
    virtual bool removeFile(const char *path, const char *comment) = 0;

protected:
    ~SourceCodeControlSystemProviderExtension() = default;
};

// The plug-in's exports, looked up by these plain names (the extension's is optional).
extern "C" {
typedef SourceCodeControlSystemProviderInterface *(*AllocateSourceCodeControlSystemInterfaceFunction)();
typedef void (*ReleaseSourceCodeControlSystemInterfaceFunction)(SourceCodeControlSystemProviderInterface *);
typedef SourceCodeControlSystemProviderExtension *(*GetSourceCodeControlSystemExtensionFunction)(
    SourceCodeControlSystemProviderInterface *);
}
