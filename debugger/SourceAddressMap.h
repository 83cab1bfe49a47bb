// The map between target addresses and source lines that the line programs fill.
#pragma once

#include "foundation/Path.h"
#include "foundation/Pool.h"

#include <QHash>

#include <cstdio>
#include <vector>

struct SourceFileInfo;

struct AddressInfo {
    unsigned long address; // target address, load offset added
    int line;
    SourceFileInfo *file;
    unsigned order; // sequence number of the add, which decides among rows of one line
    bool statement; // the row begins a statement (is_stmt)
};

struct SourceFileInfo {
    Path path;
    // By line: the rows that won their address and the statement rows the file's lines own at
    // an address another line's row won.
    std::vector<AddressInfo *> rows;
    unsigned index = 0;              // position among the map's files when it was made
};

struct SourceFileInfoLess {
    bool operator()(const SourceFileInfo *a, const SourceFileInfo *b) const { return a->path < b->path; }
};
struct AddressInfoAddressLess {
    bool operator()(const AddressInfo *a, const AddressInfo *b) const { return a->address < b->address; }
};
struct AddressInfoLineLess {
    bool operator()(const AddressInfo *a, const AddressInfo *b) const { return a->line < b->line; }
};

// At most one row per address: the first file to claim an address keeps it, and within that
// file the last statement row of the address wins over the rows before it and over rows that
// begin no statement (gdb's rule: a line keeps the address of its is_stmt row). Rows are collected as they are added and put in order once,
// before the first query (or at done()), so loading a program costs one sort instead of an
// insertion into a sorted vector per row; the result is the same as inserting them one by one.
class SourceAddressMap : public Pool
{
public:
    SourceAddressMap();
    virtual ~SourceAddressMap();

    // Adds one row; null (nothing added) for an empty path. The row returned is the new one;
    // which row an address keeps is settled when the map is next put in order.
    AddressInfo *add(const Path &path, int line, unsigned long address, bool statement = true);
    // The same with a file record from fileInfo(), for readers that add many rows per file.
    AddressInfo *add(SourceFileInfo *file, int line, unsigned long address, bool statement = true);
    // The file record for a path, made when there is none yet.
    SourceFileInfo *fileInfo(const Path &path);

    SourceFileInfo *getSourceFileInfo(const Path &path);
    bool getSource(unsigned long address, unsigned long low, unsigned long high, Path &path, int &line,
                   unsigned long &start, unsigned long &end);
    bool getAddresses(const Path &path, int line, std::vector<unsigned long> &addresses);
    bool getAddress(const Path &path, int line, unsigned long &address);
    void setFunctionRange(unsigned long start, unsigned long end);
    void clear();
    void done();
    void dump(FILE *out);

    // The rows in address order and the files in path order (put in order first).
    const std::vector<AddressInfo *> &rows();
    const std::vector<SourceFileInfo *> &files();

private:
    void settle();

    std::vector<SourceFileInfo *> m_files;
    std::vector<AddressInfo *> m_rows; // one an address, after settle()
    std::vector<AddressInfo *> m_all;  // every row added, in address order after settle()
    QHash<QString, SourceFileInfo *> m_fileByText;
    unsigned m_added = 0;
    bool m_settled = true;
};
