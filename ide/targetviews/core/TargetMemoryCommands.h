// The targets window's memory commands without their dialogs: one program action on a memory
// interface (erase, program, verify, lock, unlock, from a file or over a range), the range
// commands on the code memory, the upload of target memory into a load-file format, and the
// values the program and upload dialogs remember in the session.
//
// Every operation brackets its target work in loadBegin/loadEnd and closes the bracket, the
// progress group and the chosen memory interface again when a step throws; errors are HException
// and pass on unchanged.
#pragma once

#include "target/TargetInterface.h"

#include <QString>
#include <QStringList>

#include <array>

class QDomElement;
class TargetWindowHost;

// How a program action tells the user its verify results.
class ProgrammingFeedback
{
public:
    virtual ~ProgrammingFeedback() = default;
    // "Verify Only" found no difference.
    virtual void verifyComplete() = 0;
    // The verify found differences: true to see them side by side.
    virtual bool compareDifferences() = 0;
    // The file's sections and the sections read back from the target; digits is the address
    // width in hexadecimal digits.
    virtual void showDifferences(const QString &fileTitle, const LoadFileSectionList &fileSections,
                                 const QString &targetTitle, const LoadFileSectionList &targetSections,
                                 unsigned digits) = 0;
};

namespace TargetMemoryCommands {

// The text as an expression of the shared expression parser, taken as a 32-bit number; false
// for an empty text, a syntax error or a result that is not a number.
bool evaluate(const QString &text, unsigned &value);

// Carries out one program action (one of TargetCommands::programActionTexts) on the connected
// target's named memory interface (empty: the default). fileType is a load-file type name.
// Messages: "invalid start address", "invalid size", "invalid load address", "invalid file",
// "unknown action <action>".
void doProgrammingAction(TargetWindowHost &host, TargetInterface *target, const QString &memoryInterface,
                         const QString &fileName, const QString &fileType, const QString &addressText,
                         const QString &sizeText, const QString &action, ProgrammingFeedback &feedback);

// The range commands on the target's code memory.
enum class RangeCommand { Erase, Lock, Unlock };
// The title of the range dialog: "Erase", "Lock", "UnLock".
const char *rangeTitle(RangeCommand command);
void rangeCommand(TargetWindowHost &host, TargetInterface *target, RangeCommand command, unsigned start,
                  unsigned length);

// The upload formats, in the dialog's order: "Binary", "Intel Hex", "Hex", "TI Hex",
// "Motorola S-Record".
QStringList uploadTypes();

// Reads size bytes from address of the named memory interface and writes them in the format of
// the description to the file (the binary format without an address, the others starting at the
// address). Reads in pieces and writes as it goes, with progress and cancel, so no buffer of the
// user's size is held. Messages: "<file> read-only" for an existing file that cannot be written
// (before the target is touched), "invalid start address", "invalid length" (also for a range
// that runs past the end of the 32-bit address space or lies outside the memory's described
// ranges), "unknown upload type <type>", "Upload cancelled", and the writer's own errors.
void upload(TargetWindowHost &host, TargetInterface *target, const QString &memoryInterface, const QString &fileName,
            const QString &typeDescription, const QString &addressText, const QString &sizeText);

} // namespace TargetMemoryCommands

// The last accepted contents of the program and upload dialogs, in session order.
struct RememberedDialogValues
{
    enum Field {
        ProgramMemoryInterface, ProgramFileName, ProgramFileType, ProgramLoadAddress, ProgramSize, ProgramAction,
        UploadMemoryInterface, UploadFileName, UploadFileType, UploadStartAddress, UploadSize, FieldCount
    };
    // The session attributes in the order of Field.
    static const std::array<const char *, FieldCount> attributeNames;

    std::array<QString, FieldCount> values;

    QString &operator[](Field field) { return values[field]; }
    const QString &operator[](Field field) const { return values[field]; }

    // Sets every attribute, empty ones too.
    void saveSession(QDomElement &element) const;
    // Every value from its attribute; a missing attribute clears the value.
    void loadSession(const QDomElement &element);
};
