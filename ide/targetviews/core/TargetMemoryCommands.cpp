#include "ide/targetviews/core/TargetMemoryCommands.h"

#include "expr/SimpleExpressionParser.h"
#include "expr/loadfile/AddressRanges.h"
#include "expr/loadfile/CodeBuffer.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/SaveDevice.h"
#include "ide/targetviews/core/TargetCommandRules.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "target/TargetMemoryInterface.h"

#include <QDomElement>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace TargetMemoryCommands {

namespace {

// The bytes read from the target per request while uploading, and so the most held at once.
constexpr unsigned uploadPiece = 64 * 1024;

unsigned number(const QString &text, const char *failure)
{
    unsigned value = 0;
    if (!evaluate(text, value))
        throw HException(failure);
    return value;
}

// Closes what a failed operation leaves open, keeping the first error: the load bracket, the
// log group the target layer may have left open, and the chosen memory interface.
void cleanUp(TargetInterface *target, bool closeGroup)
{
    try {
        target->loadEnd();
    } catch (const HException &) {
    }
    if (closeGroup && target->callbacks())
        target->callbacks()->endGroup(QString());
    try {
        target->selectMemoryInterface(QString());
    } catch (const HException &) {
    }
}

struct LoadFileGuard
{
    TargetWindowHost &host;
    LoadFileInterface *file;
    ~LoadFileGuard()
    {
        if (file)
            host.destroyLoadFile(file);
    }
};

void programFile(TargetWindowHost &host, TargetInterface *target, TargetMemoryInterface *memory,
                 AddressRanges &ranges, const QString &fileName, const QString &fileType, const QString &addressText,
                 const QString &action, ProgrammingFeedback &feedback)
{
    const QByteArray type = fileType.toLatin1();
    LoadFileGuard loadFile{host, host.createLoadFile(fileName, type.constData(), nullptr, QString())};
    if (!loadFile.file)
        throw HException("invalid file");
    if (!addressText.isEmpty())
        loadFile.file->setLoadAddress(number(addressText, "invalid load address"));
    loadFile.file->sortLoadFileSections();
    LoadFileSections &sections = loadFile.file->loadFileSections();
    const unsigned long total = sections.length();
    target->checkSectionsFit(memory, sections.sections());

    const bool eraseProgramVerify = action == QLatin1String("Erase, Program and Verify");
    const bool eraseAllProgramVerify = action == QLatin1String("Erase All, Program and Verify");
    const bool verifyOnly = action == QLatin1String("Verify Only");
    if (action == QLatin1String("Erase Only"))
        target->eraseSections(memory, &ranges, sections.sections(), total, false, false, false);
    if (action == QLatin1String("Lock"))
        target->lockSections(memory, sections.sections(), total);
    if (action == QLatin1String("Unlock"))
        target->unlockSections(memory, sections.sections(), total);
    if (eraseProgramVerify)
        target->eraseSections(memory, &ranges, sections.sections(), total, false, false, true);
    if (eraseAllProgramVerify)
        target->eraseAll(memory, QString());
    if (action == QLatin1String("Program Only") || eraseProgramVerify || eraseAllProgramVerify) {
        target->downloadSections(memory, &ranges, sections.sections(), total, false, false);
        target->flushMemoryInterfaces();
    }
    if (!verifyOnly && !eraseProgramVerify && !eraseAllProgramVerify)
        return;
    if (target->verifySections(memory, &ranges, sections.sections(), total, false, false)) {
        if (verifyOnly)
            feedback.verifyComplete();
        return;
    }
    if (!feedback.compareDifferences())
        return;
    LoadFileSectionList uploaded;
    try {
        target->uploadSections(memory, sections.sections(), total, uploaded);
        feedback.showDifferences(QFileInfo(fileName).fileName(), sections.sections(),
                                 target->deviceId() + QStringLiteral(" - ") + target->targetName(), uploaded,
                                 2 * memory->wordLength());
    } catch (...) {
        qDeleteAll(uploaded);
        throw;
    }
    qDeleteAll(uploaded);
}

} // namespace

bool evaluate(const QString &text, unsigned &value)
{
    if (text.trimmed().isEmpty())
        return false;
    bool ok = false;
    const unsigned long long result = SimpleExpressionParser::instance()->getUInteger(text, ok);
    if (!ok)
        return false;
    value = unsigned(result & 0xFFFFFFFFu);
    return true;
}

void doProgrammingAction(TargetWindowHost &host, TargetInterface *target, const QString &memoryInterface,
                         const QString &fileName, const QString &fileType, const QString &addressText,
                         const QString &sizeText, const QString &action, ProgrammingFeedback &feedback)
{
    if (!target)
        return;
    bool known = false;
    for (const char *text : TargetCommands::programActionTexts)
        known = known || action == QLatin1String(text);
    if (!known)
        throw HException(QStringLiteral("unknown action ") + action);
    AddressRanges ranges;
    target->selectMemoryInterface(memoryInterface);
    target->loadBegin();
    try {
        TargetMemoryInterface *memory = target->getSelectedMemoryInterface();
        switch (TargetCommands::programActionInput(action)) {
        case TargetCommands::ActionInput::Nothing:
            if (action == QLatin1String("Erase All"))
                target->eraseAll(memory, memoryInterface);
            else if (action == QLatin1String("Lock All"))
                target->lockAll(memory, memoryInterface);
            else
                target->unlockAll(memory, memoryInterface);
            break;
        case TargetCommands::ActionInput::Range: {
            const unsigned start = number(addressText, "invalid start address");
            const unsigned size = number(sizeText, "invalid size");
            if (action == QLatin1String("Erase Range"))
                target->eraseBytes(memory, &ranges, start, size);
            else if (action == QLatin1String("Lock Range"))
                target->lockBytes(memory, start, size);
            else
                target->unlockBytes(memory, start, size);
            break;
        }
        case TargetCommands::ActionInput::File:
            programFile(host, target, memory, ranges, fileName, fileType, addressText, action, feedback);
            break;
        }
    } catch (...) {
        cleanUp(target, true);
        throw;
    }
    target->loadEnd();
    target->selectMemoryInterface(QString());
    host.invalidateMemoryWindows();
}

const char *rangeTitle(RangeCommand command)
{
    switch (command) {
    case RangeCommand::Erase:
        return "Erase";
    case RangeCommand::Lock:
        return "Lock";
    case RangeCommand::Unlock:
        return "UnLock";
    }
    return "";
}

void rangeCommand(TargetWindowHost &host, TargetInterface *target, RangeCommand command, unsigned start,
                  unsigned length)
{
    if (!target)
        return;
    target->syncSettingsWithProject(host.activeProjectElement(), host.buildConfiguration());
    target->loadBegin();
    try {
        AddressRanges ranges;
        switch (command) {
        case RangeCommand::Erase:
            target->eraseBytes(target->codeMemory(), &ranges, start, length);
            break;
        case RangeCommand::Lock:
            target->lockBytes(target->codeMemory(), start, length);
            break;
        case RangeCommand::Unlock:
            target->unlockBytes(target->codeMemory(), start, length);
            break;
        }
    } catch (...) {
        try {
            target->loadEnd();
        } catch (const HException &) {
        }
        throw;
    }
    target->loadEnd();
    host.invalidateMemoryWindows();
}

namespace {

struct UploadType
{
    const char *description;
    const char *writerType; // CodeBuffer::make's type; null: the raw bytes
};

constexpr UploadType uploadTypeTable[] = {
    {"Binary", nullptr},
    {"Intel Hex", "hex"},
    {"Hex", "lst"},
    {"TI Hex", "txt"},
    {"Motorola S-Record", "srec"},
};

// Where the uploaded bytes go: a load-file writer, or for the binary format the file itself
// (the image starts at the first byte, so nothing needs collecting first).
class UploadSink
{
public:
    UploadSink(const UploadType &type, const QString &fileName, unsigned address)
    {
        if (type.writerType) {
            m_writer = CodeBuffer::make(QString::fromLatin1(type.writerType), fileName);
            m_writer->setAddress(address);
        } else {
            m_file = std::make_unique<QTx::SaveDevice>(fileName);
            if (!m_file->open(QIODevice::WriteOnly))
                throw HException(QStringLiteral("cannot open ") + fileName);
        }
    }
    void add(const unsigned char *bytes, unsigned n)
    {
        if (m_writer)
            m_writer->addBytes(bytes, n);
        else if (m_file->write(reinterpret_cast<const char *>(bytes), n) != qint64(n))
            throw HException(QStringLiteral("cannot write ") + m_file->fileName());
    }
    void finish()
    {
        if (m_writer) {
            m_writer->endRecord(0);
            m_writer.reset();
        } else if (!m_file->commit()) {
            throw HException(QStringLiteral("cannot write ") + m_file->fileName());
        }
    }

private:
    std::unique_ptr<CodeBuffer> m_writer;
    std::unique_ptr<QTx::SaveDevice> m_file;
};

} // namespace

QStringList uploadTypes()
{
    QStringList names;
    for (const UploadType &type : uploadTypeTable)
        names.append(QString::fromLatin1(type.description));
    return names;
}

void upload(TargetWindowHost &, TargetInterface *target, const QString &memoryInterface, const QString &fileName,
            const QString &typeDescription, const QString &addressText, const QString &sizeText)
{
    if (!target)
        return;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isWritable())
        throw HException(info.fileName() + QStringLiteral(" read-only"));
    const unsigned address = number(addressText, "invalid start address");
    const unsigned size = number(sizeText, "invalid length");
    // The user's size is checked before anything is read: a range past the end of the address
    // space has no bytes to read.
    if (std::uint64_t(address) + size > 0x100000000ull)
        throw HException("invalid length");
    const UploadType *type = nullptr;
    for (const UploadType &t : uploadTypeTable)
        if (typeDescription == QLatin1String(t.description))
            type = &t;
    if (!type)
        throw HException(QStringLiteral("unknown upload type ") + typeDescription);

    TargetInterfaceHelperFunctions *callbacks = target->callbacks();
    target->selectMemoryInterface(memoryInterface);
    target->loadBegin();
    bool groupOpen = false;
    try {
        TargetMemoryInterface *memory = target->getSelectedMemoryInterface();
        if (!memory)
            throw HException("invalid length");
        UploadSink sink(*type, fileName, address);
        if (callbacks) {
            callbacks->beginGroup(QStringLiteral("Uploading ") + info.fileName(), 0);
            groupOpen = true;
            callbacks->progress(0, int(std::min<unsigned>(size, 0x7FFFFFFFu)), "Uploading", "bytes", true);
        }
        std::vector<unsigned char> buffer(std::min(size, uploadPiece));
        unsigned done = 0;
        while (done < size) {
            const unsigned n = std::min(size - done, uploadPiece);
            memory->uploadBytes(address + done, n, buffer.data());
            sink.add(buffer.data(), n);
            done += n;
            if (callbacks) {
                callbacks->progress(int(std::min<unsigned>(done, 0x7FFFFFFFu)), -1, nullptr, nullptr, true);
                if (callbacks->checkCancelled())
                    throw HException("Upload cancelled");
            }
        }
        sink.finish();
        if (callbacks) {
            groupOpen = false;
            callbacks->endGroup(QStringLiteral("Upload complete"));
        }
    } catch (...) {
        cleanUp(target, groupOpen);
        throw;
    }
    target->loadEnd();
    target->selectMemoryInterface(QString());
}

} // namespace TargetMemoryCommands

const std::array<const char *, RememberedDialogValues::FieldCount> RememberedDialogValues::attributeNames = {
    "programMemoryInterface", "programFileName", "programFileType", "programLoadAddress",
    "programSize",            "programAction",   "uploadMemoryInterface", "uploadFileName",
    "uploadFileType",         "uploadStartAddress", "uploadSize",
};

void RememberedDialogValues::saveSession(QDomElement &element) const
{
    for (int i = 0; i < FieldCount; ++i)
        element.setAttribute(QLatin1String(attributeNames[i]), values[i]);
}

void RememberedDialogValues::loadSession(const QDomElement &element)
{
    for (int i = 0; i < FieldCount; ++i)
        values[i] = element.attribute(QLatin1String(attributeNames[i]), QString());
}
