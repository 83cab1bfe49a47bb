#include "buildsystem/DravoBuildBuilder.h"

#include "buildsystem/DiagnosticParser.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"

#include <QFileInfo>
#include <QProcess>

#include <string>

namespace {

// Splits a stream's bytes into Latin-1 lines: LF, CR LF and a lone CR each end one line; a last
// piece without a line end counts when it is not empty.
void splitLines(const QByteArray &bytes, QStringList &lines)
{
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(QString::fromLatin1(bytes.constData() + start, i - start));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(QString::fromLatin1(bytes.constData() + start, size - start));
}

void failBuild()
{
    if (buildSystem)
        buildSystem->m_failed = true;
}

} // namespace

DravoBuildBuilder::DravoBuildBuilder(bool echo, bool showOnly, bool noStderr, DiagnosticParser *parser)
    : parser(parser)
    , echo(echo)
    , showOnly(showOnly)
    , errorStream(noStderr ? stdout : stderr)
{
}

void DravoBuildBuilder::show(const QString &text)
{
    std::string line(size_t(indent > 0 ? indent : 0), ' ');
    line.reserve(line.size() + size_t(text.size()) + 1);
    for (const QChar c : text) {
        const char16_t code = c.unicode() < 256 ? c.unicode() : 0;
        if (code >= 0x20 && code <= 0x7e)
            line.push_back(char(code));
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), progressStream);
    ConsultedFiles::printed(progressStream, line.data(), line.size());
}

void DravoBuildBuilder::beginGroup(ProjectElement *, const QString &text, int)
{
    indent += 2;
    show(text);
}

void DravoBuildBuilder::beginGroup(ProjectElement *element, const QString &text, bool)
{
    beginGroup(element, text, 0);
}

void DravoBuildBuilder::beginGroup(ProjectElement *element, const QString &text)
{
    beginGroup(element, text, 0);
}

void DravoBuildBuilder::endGroup(ProjectElement *)
{
    indent -= 2;
}

void DravoBuildBuilder::init()
{
    directory = QString();
    command.clear();
    environment.clear();
}

void DravoBuildBuilder::setDirectory(const QString &dir)
{
    directory = dir;
}

void DravoBuildBuilder::setCommand(const QStringList &list)
{
    command = list;
}

void DravoBuildBuilder::setEnvironment(const QStringList &list)
{
    environment = list;
}

// Only showing the commands makes no folder either.
void DravoBuildBuilder::setOutputFiles(const QStringList &files)
{
    if (showOnly)
        return;
    for (const QString &file : files)
        Path::ensureDirExists(file);
}

void DravoBuildBuilder::setTemporaryFiles(const QStringList &files)
{
    if (showOnly)
        return;
    for (const QString &file : files)
        Path::ensureDirExists(file);
}

int DravoBuildBuilder::runProcess(const QStringList &command, const QString &directory,
                                  const QStringList &environment, QStringList &stdoutLines, QStringList &stderrLines)
{
    if (command.isEmpty())
        return -1;
    QProcess process;
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.setProcessEnvironment(toolEnvironment(environment));
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    // Standard input is not the terminal's: a tool that reads it ends at once.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // QProcess waits on the child's pipes and its exit descriptor (poll), never by time.
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    splitLines(process.readAllStandardOutput(), stdoutLines);
    splitLines(process.readAllStandardError(), stderrLines);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return int(static_cast<signed char>(process.exitCode() & 0xff));
}

void DravoBuildBuilder::copyLines(const QStringList &lines, std::FILE *stream, const QString &program)
{
    for (const QString &line : lines) {
        if (parser && parser->filterOut(directory, program, line))
            continue;
        const QByteArray bytes = line.toLatin1();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fputc('\n', stream);
    }
}

void DravoBuildBuilder::doit()
{
    // In the shell form the IDE's exported builds write: a word with a blank or a character
    // the shell reads is quoted, so the line can be pasted into a shell as it stands.
    if (echo)
        show(buildSystem ? buildSystem->exportCommand(directory, command)
                                 : command.join(QLatin1Char(' ')));
    if (showOnly || command.isEmpty())
        return;
    ranCommand = true;
    QString failure;
    QStringList words = command;
    if (buildSystem && buildSystem->builtinCommand(directory, words, failure)) {
        if (!failure.isEmpty()) {
            show(failure);
            failBuild();
            // A failed built-in step is a failed step: the program's exit status depends on it.
            ++errorCount;
        }
        return;
    }
    // The built-in commands may have rewritten the command (an installation program's path).
    QStringList out, err;
    const int status = runProcess(words, directory, environment, out, err);
    const QString program = QFileInfo(words.first()).fileName();
    // The child's lines come after the runner's own progress lines.
    std::fflush(stdout);
    copyLines(err, errorStream, program);
    std::fflush(errorStream);
    copyLines(out, stdout, program);
    if (status != 0) {
        if (status == -1)
            show(QStringLiteral("can't execute command \"") + words.first() + QLatin1Char('"'));
        else if (buildSystem)
            for (const QString &note : buildSystem->failureNotes(words, err + out))
                show(note);
        failBuild();
        ++errorCount;
    }
    std::fflush(stdout);
}

void DravoBuildBuilder::error(const QString &text)
{
    show(text);
}

void DravoBuildBuilder::note(const QString &text)
{
    show(text);
}

void DravoBuildBuilder::success(const QString &text)
{
    show(text);
}

void DravoBuildBuilder::message(const QString &text)
{
    show(text);
}

void DravoBuildBuilder::idle()
{
}
