// The memory window's save, load and export without their dialogs: the five load-file formats,
// the name rule for saved files, and the transfers between target memory and a file, done in
// pieces with progress so a long one neither freezes the window nor holds a buffer of the
// user's size twice. Files are written to a temporary and replace the named file only when
// complete.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace MemoryFileCommands {

struct Format
{
    const char *menuText;  // the "Save As" and "Load From" entries
    const char *extension; // also the writer's and reader's type
};
// Binary, Motorola S-record, Intel hex, TI hex, hex listing: the menus' order.
const std::array<Format, 5> &formats();

// Target memory as the window reaches it (the debugger's getMemory and setMemory in the
// window's address space). Failures are exceptions.
class MemoryAccess
{
public:
    virtual ~MemoryAccess() = default;
    virtual void read(unsigned address, unsigned length, unsigned char *bytes) = 0;
    virtual void write(unsigned address, unsigned length, const unsigned char *bytes) = 0;
};

// Told the bytes done of the total after each piece; false cancels the transfer.
using Progress = std::function<bool(quint64 done, quint64 total)>;
// The size of one piece.
constexpr unsigned pieceSize = 64 * 1024;

// The name a save writes to: the chosen name with "." and the extension appended when its
// file-name part (after the last "/") has no dot. An empty result means nothing is to be done
// (the dialog was cancelled: an empty name, or the extension alone).
QString saveFileName(const QString &chosen, const char *extension);
// An existing file that cannot be written: the save shows "<file name> read-only" and writes
// nothing.
bool readOnly(const QString &fileName);

// Reads size bytes from start and writes them in the extension's format (the binary format
// as they are, the others from the address start). Throws HException "Cannot open <file> for
// writing" when the file cannot be created or stored, "Save cancelled" when progress said
// stop (the named file is then left as it was), and the memory's own errors.
void save(MemoryAccess &memory, const QString &fileName, const char *extension, unsigned start, unsigned size,
          const Progress &progress = {});

// Writes every section of the file into memory, in the reader's order; a binary file goes to
// start. Returns the number of bytes written. Throws the reader's HException (which names the
// file), "unknown load file type <extension>", "Load cancelled" (sections before it written),
// and the memory's errors (a load stops at the section that failed).
quint64 load(MemoryAccess &memory, const QString &fileName, const char *extension, unsigned start,
             const Progress &progress = {});

// The range as bytes (the export to the binary editor); size is limited to 256 MiB
// (HException "Range too large to export").
QByteArray read(MemoryAccess &memory, unsigned start, unsigned size, const Progress &progress = {});

} // namespace MemoryFileCommands
