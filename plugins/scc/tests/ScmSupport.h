// Helpers of the provider tests: real repositories in a scratch directory, the plug-ins loaded
// from the build tree, and a host that records every command it runs.
#pragma once

#include "ide/explorer/SourceCodeControlSystem.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

// Runs a program directly (no shell), in `dir` when given; the exit code, -1 when it could not
// run. Standard output goes to `out` when given.
int runTool(const QStringList &argv, const QString &dir = QString(), QString *out = nullptr,
            const QByteArray &input = QByteArray());
// Fails the calling test with the tool's output when it does not exit with 0.
QString mustRun(const QStringList &argv, const QString &dir = QString());
void writeText(const QString &path, const QByteArray &text);
QByteArray readBytes(const QString &path);

// A host that runs commands for real through SourceCodeControlSystem and records each
// argument list, its directory and its standard input.
class RecordingHost : public SourceCodeControlSystem
{
public:
    struct Call
    {
        QStringList arguments;
        QString directory;
        bool hadInput = false;
    };
    int runCommand(StringList arguments, const char *directory, StringList &output, StringList &errors,
                   const char *input = nullptr) override;
    std::vector<Call> calls;
    // When set, commands are not run: the canned lines are given back with this result.
    bool canned = false;
    int cannedResult = 0;
    std::vector<std::string> cannedOutput, cannedErrors;
    // Every argument of every command, for looking for secrets.
    QStringList everyArgument() const;

private:
    std::vector<std::string> m_out, m_err;
};

// A provider object of a plug-in library, released through the library's own export.
class LoadedProvider
{
public:
    explicit LoadedProvider(const char *library);
    ~LoadedProvider();
    SourceCodeControlSystemProviderInterface *operator->() const { return provider; }
    SourceCodeControlSystemProviderInterface *get() const { return provider; }
    // The plug-in's operations beyond the fixed contract, null when it exports none.
    SourceCodeControlSystemProviderExtension *extension() const;
    void *handle = nullptr;
    SourceCodeControlSystemProviderInterface *provider = nullptr;
    ReleaseSourceCodeControlSystemInterfaceFunction release = nullptr;
};

// The status the provider reports for a path, as one comparable record.
struct ReportedStatus
{
    bool result = false;
    bool controlled = false, checkedOut = false, different = false, oldVersion = false;
    std::string providerStatus, localRevision, remoteRevision;
};
ReportedStatus queryStatus(SourceCodeControlSystemProviderInterface *provider, const QString &path);
// Get Latest of one file with the provider's merge, alone or as the one file of a batch (where
// the batch's end reports the outcome); whether it succeeded.
bool getLatestMerged(SourceCodeControlSystemProviderInterface *provider, const char *file, bool batch);
