/*
 * Runs external tools and loads provider plug-ins for the provider tests, turning process results
 * and provider answers into values a test can compare. Processes are started without a shell and
 * waited for without a time limit, so a tool that never ends blocks the test. The recording host
 * notes a command before it runs it or gives canned lines back. A loaded plug-in is usable once
 * both its allocate and release exports are found, and its library stays loaded until the provider
 * has been released.
 */
#include "plugins/scc/tests/ScmSupport.h"

#include "foundation/QTxHost.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

int runTool(const QStringList &argv, const QString &dir, QString *out, const QByteArray &input)
{
    QProcess p;
    p.setProgram(argv.front());
    p.setArguments(argv.mid(1));
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    // With no `out`, both streams are merged so that the one readAll() below drains them;
    // otherwise standard error stays out of the text returned.
    p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(-1))
        return -1;
    p.write(input);
    // End of input lets a tool that reads standard input to its end finish; without it the
    // unlimited wait below could hang.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    else
        p.readAll();
    // A crash gives -1 too, as exitCode() means nothing then.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString mustRun(const QStringList &argv, const QString &dir)
{
    QProcess p;
    p.setProgram(argv.front());
    p.setArguments(argv.mid(1));
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start();
    p.closeWriteChannel();
    const bool started = p.waitForStarted(-1);
    p.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // EXPECT rather than ASSERT, since ASSERT needs a void function: the test is marked failed but
    // goes on with whatever output there was.
    EXPECT_TRUE(started && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << argv.join(' ').toStdString() << " in " << dir.toStdString() << ":\n"
        << out.toStdString() << err.toStdString();
    return out;
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // A failed ASSERT leaves only this function; the caller carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int RecordingHost::runCommand(StringList arguments, const char *directory, StringList &output, StringList &errors,
                              const char *input)
{
    Call call;
    for (const char *a : arguments)
        call.arguments.append(QString::fromLocal8Bit(a ? a : ""));
    call.directory = QString::fromLocal8Bit(directory ? directory : "");
    // Null means no input; an empty string still counts as input.
    call.hadInput = input != nullptr;
    calls.push_back(call);
    if (!canned)
        return SourceCodeControlSystem::runCommand(arguments, directory, output, errors, input);
    // Copied into members so that the c_str() pointers handed out below stay valid after the
    // return, until the next canned call replaces them.
    m_out = cannedOutput;
    m_err = cannedErrors;
    for (const std::string &l : m_out)
        output.push_back(l.c_str());
    for (const std::string &l : m_err)
        errors.push_back(l.c_str());
    return cannedResult;
}

QStringList RecordingHost::everyArgument() const
{
    QStringList all;
    for (const Call &c : calls)
        all += c.arguments;
    return all;
}

LoadedProvider::LoadedProvider(const char *library)
{
    const QByteArray path = QByteArray(DRAVO_BINARY_DIR "/plugins") + "/lib" + library + ".so";
    handle = QTx::loadDLL(path.constData());
    if (!handle) {
        ADD_FAILURE() << "cannot load " << path.constData() << ": " << (QTx::getloadDLLerror() ?: "");
        // ADD_FAILURE doesn't stop the test, and `provider` stays null here.
        return;
    }
    auto allocate = reinterpret_cast<AllocateSourceCodeControlSystemInterfaceFunction>(
        QTx::getDLLAddress(handle, "AllocateSourceCodeControlSystemInterface"));
    release = reinterpret_cast<ReleaseSourceCodeControlSystemInterfaceFunction>(
        QTx::getDLLAddress(handle, "ReleaseSourceCodeControlSystemInterface"));
    if (!allocate || !release) {
        ADD_FAILURE() << path.constData() << " lacks an export";
        return;
    }
    provider = allocate();
}

SourceCodeControlSystemProviderExtension *LoadedProvider::extension() const
{
    auto get = handle ? reinterpret_cast<GetSourceCodeControlSystemExtensionFunction>(
                            QTx::getDLLAddress(handle, "GetSourceCodeControlSystemExtension"))
                      : nullptr;
    return get && provider ? get(provider) : nullptr;
}

LoadedProvider::~LoadedProvider()
{
    // Release comes first because its code lives in the library unloaded next.
    if (release)
        release(provider);
    if (handle)
        QTx::unloadDLL(handle);
}

bool getLatestMerged(SourceCodeControlSystemProviderInterface *provider, const char *file, bool batch)
{
    if (!batch)
        return provider->getFile(file, true);
    // Inside the batch getFile's result says only that the file was accepted; postMulti gives the
    // outcome.
    provider->preMulti();
    EXPECT_TRUE(provider->getFile(file, true)) << "a file of a batch is only queued";
    return provider->postMulti();
}

ReportedStatus queryStatus(SourceCodeControlSystemProviderInterface *provider, const QString &path)
{
    ReportedStatus s;
    const char *ps = nullptr, *lr = nullptr, *rr = nullptr;
    s.result = provider->status(path.toLocal8Bit().constData(), s.controlled, s.checkedOut, s.different, s.oldVersion,
                                ps, lr, rr);
    // The strings are taken only on success, with null as ""; the four flags are kept either way.
    if (s.result) {
        s.providerStatus = ps ? ps : "";
        s.localRevision = lr ? lr : "";
        s.remoteRevision = rr ? rr : "";
    }
    return s;
}
