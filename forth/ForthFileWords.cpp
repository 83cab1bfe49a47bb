// File words and the word table.
#include "forth/ForthWords.h"

#include "forth/ForthInterpreter.h"
#include "forth/ForthWordsPrivate.h"

#include <cerrno>
#include <cstdio>

using namespace forthwords;

namespace {

// A file id is an index into context->files. Closed files stay in that list with a null handle, so
// the other ids don't shift; a closed id gives null here just as one out of range does.
FileSource *validFile(FSContext *context, std::int64_t id)
{
    if (id < 0 || id >= context->files.size())
        return nullptr;
    FileSource *file = context->files[qsizetype(id)];
    return file->handle ? file : nullptr;
}

FORTH_PRIMITIVE(FRO)
{
    ds(context).push(X(2));
}

FORTH_PRIMITIVE(FWO)
{
    ds(context).push(X(4));
}

FORTH_PRIMITIVE(FRW)
{
    ds(context).push(X(6));
}

FORTH_PRIMITIVE(FBin)
{
    // Bit 0 picks the binary entry of the mode tables: W/O BIN is 4 | 1 = 5, which opens with
    // "r+b" and creates with "wb".
    ds(context).push(ds(context).pop() | X(1));
}

// Access methods with the write bit open an existing file for reading and writing, without
// shortening it.
constexpr const char *openModes[8] = {"r", "rb", "r", "rb", "r+", "r+b", "r+", "r+b"};
// Indexed by access method like openModes, but each entry creates or empties the file, so even R/O
// (2) gives a "w" stream.
constexpr const char *createModes[8] = {"w", "wb", "w", "wb", "w", "wb", "w", "wb"};

// Takes a name with the access method above it and leaves an id with the i/o result above it. Both
// arguments are popped before the range check, so a bad access method leaves two cells like a
// failed open: 0 and a nonzero result.
void openWith(FSContext *context, const char *const (&modes)[8])
{
    const std::int64_t fam = ds(context).pop().lit();
    const QString name = ds(context).pop().str();
    if (fam < 0 || fam > 7) {
        ds(context).push(X(0));
        ds(context).push(X(-1));
        return;
    }
    long long id = 0;
    long long ior = 0;
    file_open(context, name, modes[fam], &id, &ior);
    ds(context).push(X(ior == 0 ? id : 0));
    ds(context).push(X(ior));
}

FORTH_PRIMITIVE(FOpenFile)
{
    openWith(context, openModes);
}

FORTH_PRIMITIVE(FCreateFile)
{
    openWith(context, createModes);
}

FORTH_PRIMITIVE(FCloseFile)
{
    // Closing nulls the handle, so closing the same id again finds no file and reports -1.
    FileSource *file = validFile(context, ds(context).pop().lit());
    if (file)
        file->close();
    ds(context).push(X(file ? 0 : -1));
}

FORTH_PRIMITIVE(FDeleteFile)
{
    const QString name = ds(context).pop().str();
    // The cause of a failure is read from errno, which is cleared first so that a stale value
    // can't be taken for it.
    errno = 0;
    const int result = std::remove(name.toLatin1().constData());
    ds(context).push(X(result == 0 ? 0 : errno));
}

FORTH_PRIMITIVE(FFilePosition)
{
    FileSource *file = validFile(context, ds(context).pop().lit());
    if (!file) {
        ds(context).push(X(0));
        ds(context).push(X(-1));
        return;
    }
    errno = 0;
    // On failure ftell's -1 is itself pushed as the position, with errno above it.
    const long position = std::ftell(file->handle);
    ds(context).push(X((long long)position));
    ds(context).push(X(position == -1 ? errno : 0));
}

FORTH_PRIMITIVE(FRepositionFile)
{
    ds(context).pop().lit();
}

// The data words are not provided: they report it instead of succeeding without effect.
FORTH_PRIMITIVE(FNotProvided)
{
    throw ForthException(-267);
}

class FResizeFile : public FNotProvided
{
};
class FReadFile : public FNotProvided
{
};
class FReadLine : public FNotProvided
{
};
class FWriteFile : public FNotProvided
{
};
class FWriteLine : public FNotProvided
{
};

FORTH_PRIMITIVE(FIncludeFile)
{
    // An id without an open file is dropped silently. Otherwise interpret_file closes the file
    // when it ends, so the id can't be used again.
    const std::int64_t id = ds(context).pop().lit();
    if (validFile(context, id))
        interpret_file(context, (long long)id);
}

void includeNamed(FSContext *context, const QString &name)
{
    long long id = 0;
    long long ior = 0;
    file_open(context, name, "r", &id, &ior);
    // Code -1 makes errorMessage show this text alone. The throw also stops the code that asked
    // for the file, unlike the path overload of interpret_file, which only reports.
    if (ior != 0)
        throw ForthException(-1, QStringLiteral("i/o error %1").arg(ior));
    interpret_file(context, id);
}

FORTH_PRIMITIVE(FIncluded)
{
    includeNamed(context, ds(context).pop().str());
}

FORTH_PRIMITIVE(FInclude)
{
    // Case is kept because file names can depend on it; wordWhere isn't recorded, so it still
    // belongs to the word before the name.
    includeNamed(context, parseWord(context, ' ', false, true));
}

} // namespace

namespace forthwords {

void registerFileWords(FSContext *context)
{
    add<FRO>(context, "R/O");
    add<FRW>(context, "R/W");
    add<FWO>(context, "W/O");
    add<FBin>(context, "BIN");
    add<FOpenFile>(context, "OPEN-FILE");
    add<FCreateFile>(context, "CREATE-FILE");
    add<FCloseFile>(context, "CLOSE-FILE");
    add<FDeleteFile>(context, "DELETE-FILE");
    add<FReadFile>(context, "READ-FILE");
    add<FReadLine>(context, "READ-LINE");
    add<FWriteFile>(context, "WRITE-FILE");
    add<FWriteLine>(context, "WRITE-LINE");
    add<FFilePosition>(context, "FILE-POSITION");
    add<FRepositionFile>(context, "REPOSITION-FILE");
    add<FResizeFile>(context, "RESIZE-FILE");
    add<FIncludeFile>(context, "INCLUDE-FILE");
    add<FIncluded>(context, "INCLUDED");
    add<FInclude>(context, "INCLUDE");
}

} // namespace forthwords

void init_core(FSContext *context)
{
    // The register calls get their word lists through the context alone, so forthList and current
    // are set before the first of them.
    WordList *forth = context->make<WordList>(context, nullptr);
    context->forthList = forth;
    context->current = forth;
    forth->owner = registerForth(context);
    context->dataSpace = nullptr;
    // State 0 means interpreting. While source is null, parseWord returns an empty word and
    // interpreter ends at once.
    context->state = 0;
    context->in = 0;
    context->source = nullptr;
    context->sourceId = 0;
    context->wordWhere = FSCoordinate();
    registerSearchWords(context);
    registerOutputWords(context, true);
    registerControlWords(context, true);
    registerParsingWords(context, true);
    setOnlyForth(context);
    registerStackWords(context);
    registerArithmeticWords(context);
    registerMemoryWords(context);
    registerOutputWords(context, false);
    registerControlWords(context, false);
    registerDefiningWords(context);
    registerLocalsWords(context);
    registerParsingWords(context, false);
    registerExceptionWords(context);
    registerFileWords(context);
}
