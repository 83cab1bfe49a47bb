// The load-file operations of a target: download, verify, erase, lock, unlock, blank check,
// upload and the fit check, at the levels of whole files, section lists, ranges, one memory and
// all memories.
//
// Shared conventions: code sections go to codeMemory() with erasedCodeRanges, EEPROM sections
// to eeMemory() with erasedEERanges; each section gets one report line before its first
// fragment; progress opens with (0, total, word, "bytes"), then gives the running byte count
// after every fragment; fragments are the memory's preferred sizes. Inside one load bracket the
// erase records the spans it erased, and a differential download or verify touches only the
// section bytes inside them.
//
// A section of length 0 places no bytes: it is reported with its first address at both ends
// (address + length - 1 would wrap to the address below it), writes, compares and erases
// nothing, and always fits.
#include "target/TargetInterface.h"
#include "target/UploadLoadFileSection.h"

#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/TextUtils.h"
#include "properties/EnvironmentSettings.h"
#include "target/TargetMemoryInterface.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr int kGroupFlags = 0xC100;
constexpr int kFailureFlags = 0x104;
constexpr int kUploadCompleteFlags = 0x100;

// Sections without bytes are compared with zero bytes, the bytes a download fills them with.
constexpr unsigned kZeroPiece = 4096;
const unsigned char zeroBytes[kZeroPiece] = {};

SizeUnitFormat sizeFormat()
{
    if (environment && environment->sizeDisplayUnit)
        return SizeUnitFormat(environment->sizeDisplayUnit->toInt());
    return SizeUnitDecimal;
}

// The last address of a section or range; the first address for an empty one.
unsigned lastAddress(unsigned address, unsigned length)
{
    return length ? address + (length - 1) : address;
}

unsigned fragment(unsigned optimum, std::uint64_t remaining)
{
    return unsigned(std::min<std::uint64_t>(std::max(optimum, 1u), remaining));
}

QString fileTitle(const char *fileName)
{
    return Path(QString::fromLocal8Bit(fileName ? fileName : "")).fileName();
}

bool verifyPiece(TargetMemoryInterface *memory, unsigned address, unsigned length, const unsigned char *data)
{
    if (data)
        return memory->verifyBytes(address, length, data);
    while (length > 0) {
        const unsigned piece = std::min(length, kZeroPiece);
        if (!memory->verifyBytes(address, piece, zeroBytes))
            return false;
        address += piece;
        length -= piece;
    }
    return true;
}

void progressTo(TargetInterfaceHelperFunctions *host, std::uint64_t done)
{
    host->progress(int(done), -1, nullptr, nullptr, true);
}

// Calls eraseBytesEnd when it leaves scope, also by an exception.
struct EraseBracket {
    TargetMemoryInterface *memory;
    ~EraseBracket() { memory->eraseBytesEnd(); }
};

} // namespace

// ---- Shared pieces -----------------------------------------------------------------------------

bool TargetInterface::excluded(const char *sectionName) const
{
    if (!sectionName)
        return false;
    return noLoadSectionsValue->toStringList(false).contains(QString::fromUtf8(sectionName));
}

void TargetInterface::sectionReport(const char *unnamed, const char *named, const char *sectionName,
                                    unsigned address, unsigned length)
{
    const QString size = kbSize(length, sizeFormat(), QStringLiteral("B"), true, false);
    const bool hasName = sectionName && *sectionName;
    QString text = QString::fromUtf8(hasName ? named : unnamed).arg(size);
    if (hasName)
        text = text.arg(QString::fromUtf8(sectionName));
    text = text.arg(addressString(address)).arg(emdash()).arg(addressString(lastAddress(address, length)));
    hostCallbacks->message(text);
}

template <typename Work>
void TargetInterface::guarded(const QString &title, const char *cancelText, const char *failureText, Work work)
{
    // Closing a level after a failure keeps the failure: an error of loadEndFinal then is not
    // allowed to replace it.
    const auto closeLevel = [this] {
        try {
            loadEnd();
        } catch (...) {
        }
    };
    try {
        loadBegin();
        hostCallbacks->beginGroup(title, kGroupFlags);
        work();
        hostCallbacks->endGroup(QString());
    } catch (const OmbrelCancelException &) {
        closeLevel();
        hostCallbacks->message(QString::fromUtf8(cancelText), kFailureFlags);
        hostCallbacks->endGroup(QString());
        throw HException(cancelText);
    } catch (...) {
        closeLevel();
        hostCallbacks->message(QString::fromUtf8(failureText), kFailureFlags);
        hostCallbacks->endGroup(QString());
        throw;
    }
    loadEnd();
}

// ---- Download ----------------------------------------------------------------------------------

void TargetInterface::downloadSections(TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                                       const LoadFileSectionList &sections, unsigned long total, bool patched,
                                       bool differential)
{
    if (!memory)
        return;
    std::uint64_t done = 0;
    if (total != 0)
        hostCallbacks->progress(0, int(total), "Programming", "bytes", true);
    // The completion ends the timed operation: what the interface still holds queued is sent
    // first, so the time and rate are the whole download's.
    const auto advance = [&](std::uint64_t to) {
        if (to == total)
            memory->flush();
        progressTo(hostCallbacks, to);
    };
    for (const LoadFileSectionInterface *section : sections) {
        const unsigned length = section->length();
        const unsigned address = section->address();
        const unsigned char *data = section->data(patched);
        const char *sectionName = section->name();
        if (excluded(sectionName)) {
            hostCallbacks->message(QStringLiteral("Not loading section %1").arg(QString::fromUtf8(sectionName)));
            advance(done);
            continue;
        }
        sectionReport("Programming %1 of addresses %2 %3 %4", "Programming %1 of %2 addresses %3 %4 %5",
                      sectionName, address, length);
        if (length == 0)
            continue;
        if (differential && hostCallbacks->differentialDownloadEnabled() && memory->supportsDifferentialDownloading()) {
            if (!erasedRanges)
                continue;
            const std::uint64_t sectionLast = std::uint64_t(address) + length - 1;
            for (int i = 0; i < erasedRanges->count(); ++i) {
                const AddressRange &range = erasedRanges->at(i);
                std::uint64_t lo = std::max<std::uint64_t>(address, range.start());
                const std::uint64_t hi = std::min<std::uint64_t>(sectionLast, range.end());
                while (lo <= hi) {
                    const std::uint64_t remaining = hi - lo + 1;
                    unsigned n;
                    if (data) {
                        n = fragment(memory->optimumDownloadBytesFragment(), remaining);
                        memory->downloadBytes(unsigned(lo), n, data + (lo - address), true);
                    } else {
                        n = fragment(memory->optimumMemsetBytesFragment(), remaining);
                        memory->memsetBytes(unsigned(lo), n, 0);
                    }
                    done += n;
                    advance(done);
                    lo += n;
                }
            }
            continue;
        }
        unsigned at = address;
        unsigned remaining = length;
        while (remaining > 0) {
            if (hostCallbacks->checkCancelled())
                throw OmbrelCancelException();
            unsigned n;
            if (data) {
                n = fragment(memory->optimumDownloadBytesFragment(), remaining);
                memory->downloadBytes(at, n, data, done + n == total);
                data += n;
            } else {
                n = fragment(memory->optimumMemsetBytesFragment(), remaining);
                memory->memsetBytes(at, n, 0);
            }
            done += n;
            advance(done);
            at += n;
            remaining -= n;
        }
    }
    if (done != total)
        advance(total);
}

void TargetInterface::downloadLoadFile(LoadFileInterface *loadFile, const char *fileName, bool patched,
                                       bool differential)
{
    const QString title = QStringLiteral("Downloading ") + ldquot() + fileTitle(fileName) + rdquot()
        + QStringLiteral(" to ") + name;
    guarded(title, "Download cancelled", "Download failed", [&] {
        LoadFileSections &sections = loadFile->loadFileSections();
        downloadSections(codeMemory(), &erasedCodeRanges, sections.sections(), sections.length(), patched,
                         differential);
        downloadSections(eeMemory(), &erasedEERanges, sections.eeSections(), sections.eelength(), patched,
                         differential);
    });
}

// ---- Verify ------------------------------------------------------------------------------------

bool TargetInterface::verifySections(TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                                     const LoadFileSectionList &sections, unsigned long total, bool patched,
                                     bool differential)
{
    bool ok = true;
    if (!memory)
        return true;
    std::uint64_t done = 0;
    if (total != 0)
        hostCallbacks->progress(0, int(total), "Verifying", "bytes", true);
    for (const LoadFileSectionInterface *section : sections) {
        if (!ok)
            break;
        const char *sectionName = section->name();
        const unsigned length = section->length();
        const unsigned address = section->address();
        const unsigned char *data = section->data(patched);
        if (excluded(sectionName)) {
            hostCallbacks->message(QStringLiteral("Not verifying section %1").arg(QString::fromUtf8(sectionName)));
            progressTo(hostCallbacks, done);
            continue;
        }
        sectionReport("Verifying %1 of addresses %3 %4 %5", "Verifying %1 of %2 addresses %3 %4 %5", sectionName,
                      address, length);
        if (length == 0)
            continue;
        if (differential && hostCallbacks->differentialDownloadEnabled() && memory->supportsDifferentialDownloading()) {
            if (!erasedRanges)
                continue;
            const std::uint64_t sectionLast = std::uint64_t(address) + length - 1;
            for (int i = 0; i < erasedRanges->count(); ++i) {
                const AddressRange &range = erasedRanges->at(i);
                std::uint64_t lo = std::max<std::uint64_t>(address, range.start());
                const std::uint64_t hi = std::min<std::uint64_t>(sectionLast, range.end());
                while (lo <= hi) {
                    const unsigned n = fragment(memory->optimumVerifyBytesFragment(), hi - lo + 1);
                    if (!verifyPiece(memory, unsigned(lo), n, data ? data + (lo - address) : nullptr)) {
                        hostCallbacks->progress(int(total), -1, nullptr, nullptr, true);
                        ok = false;
                        break;
                    }
                    if (hostCallbacks->checkCancelled())
                        throw OmbrelCancelException();
                    done += n;
                    progressTo(hostCallbacks, done);
                    lo += n;
                }
            }
            continue;
        }
        unsigned at = address;
        unsigned remaining = length;
        while (remaining > 0) {
            const unsigned n = fragment(memory->optimumVerifyBytesFragment(), remaining);
            if (!verifyPiece(memory, at, n, data)) {
                hostCallbacks->progress(int(total), -1, nullptr, nullptr, true);
                ok = false;
                break;
            }
            if (hostCallbacks->checkCancelled())
                throw OmbrelCancelException();
            done += n;
            at += n;
            if (data)
                data += n;
            remaining -= n;
            progressTo(hostCallbacks, done);
        }
    }
    if (done != total)
        progressTo(hostCallbacks, total);
    return ok;
}

bool TargetInterface::verifyLoadFile(LoadFileInterface *loadFile, const char *fileName, bool patched,
                                     bool differential)
{
    const QString title = QStringLiteral("Verifying ") + ldquot() + fileTitle(fileName) + rdquot()
        + QStringLiteral(" on ") + name;
    bool ok = true;
    guarded(title, "Verify cancelled", "Verify failed", [&] {
        LoadFileSections &sections = loadFile->loadFileSections();
        ok = verifySections(codeMemory(), &erasedCodeRanges, sections.sections(), sections.length(), patched,
                            differential);
        if (ok)
            ok = verifySections(eeMemory(), &erasedEERanges, sections.eeSections(), sections.eelength(), patched,
                                differential);
        if (!ok)
            hostCallbacks->message(QStringLiteral("Verify failed"), kFailureFlags);
    });
    return ok;
}

// ---- Erase, lock and unlock ---------------------------------------------------------------------

// One row per operation; each level (sections, one range, one memory, all memories) is one loop
// that reads it. Erase differs from lock and unlock beyond the texts: it needs an erasable
// memory, skips excluded sections, records what it erased, brackets its fragments with
// eraseBytesBegin/eraseBytesEnd and polls cancel before each fragment (lock and unlock of
// sections poll after it).
struct TargetInterface::MemoryOperation {
    bool erase;
    const char *word; // the progress word, and the start of the range and memory reports
    const char *sectionUnnamed;
    const char *sectionNamed;
    const char *rangeTitle;
    const char *oneMemoryTitle;
    const char *allMemoriesTitle;
    const char *cancelText;
    const char *failureText;
    unsigned (TargetMemoryInterface::*optimumFragment)() const;
    void (TargetMemoryInterface::*bytes)(unsigned address, unsigned length); // lock and unlock
    void (TargetMemoryInterface::*wholeMemory)();
};

namespace {

using Operation = TargetInterface::MemoryOperation;

const Operation eraseOperation{
    true, "Erasing", "Erasing %1 of addresses %2 %3 %4", "Erasing %1 of %2 addresses %3 %4 %5",
    "Erasing Memory Range", "Erasing all memory", "Erasing all memory", "Erase cancelled", "Erase failed",
    &TargetMemoryInterface::optimumEraseBytesFragment, nullptr, &TargetMemoryInterface::eraseAll};
const Operation lockOperation{
    false, "Locking", "Locking %1 of addresses %3 %4 %5", "Locking %1 of %2 addresses %3 %4 %5",
    "Locking memory range", "Locking all memory", "Locking All Memory", "Lock cancelled", "Lock failed",
    &TargetMemoryInterface::optimumLockBytesFragment, &TargetMemoryInterface::lockBytes,
    &TargetMemoryInterface::lockAll};
const Operation unlockOperation{
    false, "Unlocking", "Unlocking %1 of addresses %3 %4 %5", "Unlocking %1 of %2 addresses %3 %4 %5",
    "Unlocking memory range", "Unlocking all memory", "Unlocking all memory", "Unlock cancelled", "Unlock failed",
    &TargetMemoryInterface::optimumUnlockBytesFragment, &TargetMemoryInterface::unlockBytes,
    &TargetMemoryInterface::unlockAll};

} // namespace

unsigned TargetInterface::eraseFragment(TargetMemoryInterface *memory, AddressRanges *erasedRanges, unsigned address,
                                        unsigned remaining, const unsigned char *data, bool differential,
                                        bool forDownload)
{
    if (const AddressRange *range = erasedRanges->find(address))
        return unsigned(std::min<std::uint64_t>(std::uint64_t(range->end()) - address + 1, remaining));
    unsigned n;
    if (differential && hostCallbacks->differentialDownloadEnabled() && memory->supportsDifferentialDownloading()) {
        n = fragment(memory->optimumVerifyBytesFragment(), remaining);
        if (verifyPiece(memory, address, n, data))
            return n;
    }
    n = fragment(memory->optimumEraseBytesFragment(), remaining);
    unsigned start = address, count = n;
    if (!forDownload || memory->eraseRequiredForDownload())
        memory->eraseBytes(address, n, &start, &count);
    if (count > 0)
        erasedRanges->add(start, start + (count - 1), true);
    return n;
}

void TargetInterface::operateOnSections(const MemoryOperation &op, TargetMemoryInterface *memory,
                                        AddressRanges *erasedRanges, const LoadFileSectionList &sections,
                                        unsigned long total, bool patched, bool differential, bool forDownload)
{
    if (!memory || (op.erase && (!memory->erase() || total == 0)))
        return;
    std::uint64_t done = 0;
    if (total != 0)
        hostCallbacks->progress(0, int(total), op.word, "bytes", true);
    std::optional<EraseBracket> bracket;
    if (op.erase) {
        memory->eraseBytesBegin();
        bracket.emplace(EraseBracket{memory});
    }
    const auto pollCancel = [this] {
        if (hostCallbacks->checkCancelled())
            throw OmbrelCancelException();
    };
    for (const LoadFileSectionInterface *section : sections) {
        const unsigned length = section->length();
        unsigned address = section->address();
        const unsigned char *data = op.erase ? section->data(patched) : nullptr;
        const char *sectionName = section->name();
        if (op.erase && excluded(sectionName)) {
            hostCallbacks->message(QStringLiteral("Not erasing section %1").arg(QString::fromUtf8(sectionName)));
            progressTo(hostCallbacks, done);
            continue;
        }
        sectionReport(op.sectionUnnamed, op.sectionNamed, sectionName, address, length);
        unsigned remaining = length;
        while (remaining > 0) {
            unsigned n;
            if (op.erase) {
                pollCancel();
                n = eraseFragment(memory, erasedRanges, address, remaining, data, differential, forDownload);
            } else {
                n = fragment((memory->*op.optimumFragment)(), remaining);
                (memory->*op.bytes)(address, n);
                pollCancel();
            }
            done += n;
            address += n;
            if (data)
                data += n;
            remaining -= n;
            progressTo(hostCallbacks, done);
        }
    }
    // The section erase sends no closing report; lock and unlock end on the total.
    if (!op.erase && done != total)
        progressTo(hostCallbacks, total);
}

void TargetInterface::operateOnRange(const MemoryOperation &op, TargetMemoryInterface *memory,
                                     AddressRanges *erasedRanges, unsigned address, unsigned length)
{
    guarded(QString::fromUtf8(op.rangeTitle), op.cancelText, op.failureText, [&] {
        hostCallbacks->message((QString::fromUtf8(op.word) + QStringLiteral(" %1 of addresses %2 %3 %4"))
                                   .arg(kbSize(length, sizeFormat(), QStringLiteral("B"), true, false))
                                   .arg(addressString(address))
                                   .arg(emdash())
                                   .arg(addressString(lastAddress(address, length))));
        hostCallbacks->progress(0, int(length), op.word, "bytes", true);
        std::optional<EraseBracket> bracket;
        if (op.erase) {
            memory->eraseBytesBegin();
            bracket.emplace(EraseBracket{memory});
        }
        std::uint64_t done = 0;
        unsigned remaining = length;
        while (remaining > 0) {
            if (hostCallbacks->checkCancelled())
                throw OmbrelCancelException();
            unsigned n;
            if (op.erase) {
                n = eraseFragment(memory, erasedRanges, address, remaining, nullptr, false, false);
            } else {
                n = fragment((memory->*op.optimumFragment)(), remaining);
                (memory->*op.bytes)(address, n);
            }
            done += n;
            address += n;
            remaining -= n;
            progressTo(hostCallbacks, done);
        }
    });
}

void TargetInterface::operateOnMemory(const MemoryOperation &op, TargetMemoryInterface *memory,
                                      const QString &memoryName)
{
    guarded(QString::fromUtf8(op.oneMemoryTitle), op.cancelText, op.failureText, [&] {
        const QByteArray title =
            (QString::fromUtf8(op.word) + QStringLiteral(" entire ") + memoryName + QStringLiteral(" memory")).toUtf8();
        hostCallbacks->progress(0, 10, title.constData(), nullptr, true);
        (memory->*op.wholeMemory)();
        progressTo(hostCallbacks, 10);
    });
}

void TargetInterface::operateOnAllMemories(const MemoryOperation &op)
{
    guarded(QString::fromUtf8(op.allMemoriesTitle), op.cancelText, op.failureText, [&] {
        if (op.erase) {
            // Everything counts as erased for the rest of the bracket.
            erasedCodeRanges.add(0, 0xFFFFFFFFu, true);
            erasedEERanges.add(0, 0xFFFFFFFFu, true);
        }
        const std::pair<TargetMemoryInterface *, const char *> memories[] = {{codeMemory(), " entire FLASH memory"},
                                                                             {eeMemory(), " entire EEPROM memory"}};
        for (const auto &[memory, what] : memories) {
            if (!memory || (op.erase && !memory->erase()))
                continue;
            const QByteArray title = QByteArray(op.word) + what;
            hostCallbacks->progress(0, 10, title.constData(), nullptr, true);
            (memory->*op.wholeMemory)();
            progressTo(hostCallbacks, 10);
        }
    });
}

void TargetInterface::eraseSections(TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                                    const LoadFileSectionList &sections, unsigned long total, bool patched,
                                    bool differential, bool forDownload)
{
    operateOnSections(eraseOperation, memory, erasedRanges, sections, total, patched, differential, forDownload);
}

void TargetInterface::eraseLoadFile(LoadFileInterface *loadFile, const char *fileName, bool patched,
                                    bool differential)
{
    const QString title = QStringLiteral("Erasing ") + ldquot() + fileTitle(fileName) + rdquot()
        + QStringLiteral(" on ") + name;
    guarded(title, "Erase cancelled", "Erase failed", [&] {
        LoadFileSections &sections = loadFile->loadFileSections();
        eraseSections(codeMemory(), &erasedCodeRanges, sections.sections(), sections.length(), patched,
                      differential, true);
        eraseSections(eeMemory(), &erasedEERanges, sections.eeSections(), sections.eelength(), patched,
                      differential, true);
    });
}

void TargetInterface::lockSections(TargetMemoryInterface *memory, const LoadFileSectionList &sections,
                                   unsigned long total)
{
    operateOnSections(lockOperation, memory, nullptr, sections, total, false, false, false);
}

void TargetInterface::unlockSections(TargetMemoryInterface *memory, const LoadFileSectionList &sections,
                                     unsigned long total)
{
    operateOnSections(unlockOperation, memory, nullptr, sections, total, false, false, false);
}

void TargetInterface::eraseBytes(TargetMemoryInterface *memory, AddressRanges *erasedRanges, unsigned address,
                                 unsigned length)
{
    operateOnRange(eraseOperation, memory, erasedRanges, address, length);
}

void TargetInterface::lockBytes(TargetMemoryInterface *memory, unsigned address, unsigned length)
{
    operateOnRange(lockOperation, memory, nullptr, address, length);
}

void TargetInterface::unlockBytes(TargetMemoryInterface *memory, unsigned address, unsigned length)
{
    operateOnRange(unlockOperation, memory, nullptr, address, length);
}

void TargetInterface::eraseAll(TargetMemoryInterface *memory, const QString &memoryName)
{
    operateOnMemory(eraseOperation, memory, memoryName);
}

void TargetInterface::lockAll(TargetMemoryInterface *memory, const QString &memoryName)
{
    operateOnMemory(lockOperation, memory, memoryName);
}

void TargetInterface::unlockAll(TargetMemoryInterface *memory, const QString &memoryName)
{
    operateOnMemory(unlockOperation, memory, memoryName);
}

void TargetInterface::eraseAll()
{
    operateOnAllMemories(eraseOperation);
}

void TargetInterface::lockAll()
{
    operateOnAllMemories(lockOperation);
}

void TargetInterface::unlockAll()
{
    operateOnAllMemories(unlockOperation);
}

bool TargetInterface::blankCheckAll()
{
    throw HException("Blank check not possible on this target interface");
}

// ---- Upload ------------------------------------------------------------------------------------

void TargetInterface::uploadSections(TargetMemoryInterface *memory, const LoadFileSectionList &sections,
                                     unsigned long total, LoadFileSectionList &uploaded)
{
    if (!memory)
        return;
    std::uint64_t done = 0;
    if (total != 0)
        hostCallbacks->progress(0, int(total), "Uploading", "bytes", true);
    for (const LoadFileSectionInterface *section : sections) {
        unsigned address = section->address();
        const unsigned length = section->length();
        hostCallbacks->message(QStringLiteral("uploading section %1: size 0x%2, addr 0x%3")
                                   .arg(QString::fromUtf8(section->name() ? section->name() : ""))
                                   .arg(length, 0, 16)
                                   .arg(address, 0, 16));
        auto copy = std::make_unique<UploadLoadFileSection>(section->name(), address, length);
        unsigned char *buffer = copy->buffer();
        unsigned remaining = length;
        while (remaining > 0) {
            const unsigned n = fragment(memory->optimumUploadBytesFragment(), remaining);
            memory->uploadBytes(address, n, buffer);
            done += n;
            address += n;
            buffer += n;
            remaining -= n;
            progressTo(hostCallbacks, done);
        }
        uploaded.append(copy.release());
    }
}

void TargetInterface::uploadLoadFile(LoadFileInterface *loadFile, const char *fileName, LoadFileSections &uploaded)
{
    const QString title = QStringLiteral("Uploading ") + fileTitle(fileName) + QStringLiteral(" from ") + name;
    try {
        loadBegin();
        hostCallbacks->beginGroup(title, kGroupFlags);
        LoadFileSections &sections = loadFile->loadFileSections();
        LoadFileSectionList code, ee;
        // The sections go to `uploaded` as they are read, so those read before a failure stay.
        const auto hand = [&](LoadFileSectionList &list, bool eeprom) {
            for (LoadFileSectionInterface *s : std::as_const(list))
                eeprom ? uploaded.addee(s) : uploaded.add(s);
            list.clear();
        };
        try {
            uploadSections(codeMemory(), sections.sections(), sections.length(), code);
        } catch (...) {
            hand(code, false);
            throw;
        }
        hand(code, false);
        try {
            uploadSections(eeMemory(), sections.eeSections(), sections.eelength(), ee);
        } catch (...) {
            hand(ee, true);
            throw;
        }
        hand(ee, true);
        hostCallbacks->endGroup(QString());
        hostCallbacks->message(QStringLiteral("Upload complete"), kUploadCompleteFlags);
    } catch (...) {
        try {
            loadEnd();
        } catch (...) {
        }
        hostCallbacks->endGroup(QString());
        hostCallbacks->message(QStringLiteral("Upload failed"), kFailureFlags);
        throw;
    }
    loadEnd();
}

// ---- Fit check ---------------------------------------------------------------------------------

void TargetInterface::checkSectionsFit(TargetMemoryInterface *memory, const LoadFileSectionList &sections)
{
    if (!memory || memory->addressRanges()->count() == 0)
        return;
    for (const LoadFileSectionInterface *section : sections) {
        if (section->length() == 0)
            continue;
        const unsigned first = section->address();
        const unsigned last = first + (section->length() - 1);
        // A section that runs past the top of the address space fits nowhere.
        const bool wraps = last < first;
        if (wraps || !memory->addressRanges()->find(first, last))
            throw HException(QString::asprintf("The 0x%08X - 0x%08X load section does not fit the target description.",
                                               first, last));
    }
}

void TargetInterface::checkLoadFileFits(LoadFileInterface *loadFile)
{
    LoadFileSections &sections = loadFile->loadFileSections();
    checkSectionsFit(codeMemory(), sections.sections());
    checkSectionsFit(eeMemory(), sections.eeSections());
}
