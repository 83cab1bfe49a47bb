#include "debugger/SourceAddressMap.h"

#include <algorithm>

SourceAddressMap::SourceAddressMap()
{
    m_files.reserve(1024);
    m_rows.reserve(1024);
}

SourceAddressMap::~SourceAddressMap()
{
    clear();
}

void SourceAddressMap::clear()
{
    // Path members own shared data: run their destructors before the pool goes.
    for (SourceFileInfo *f : m_files)
        f->~SourceFileInfo();
    m_files.clear();
    m_rows.clear();
    m_all.clear();
    m_fileByText.clear();
    m_settled = true;
    m_added = 0;
    Pool::clear();
}

SourceFileInfo *SourceAddressMap::fileInfo(const Path &path)
{
    const QString key = path.canonicalPathQString();
    auto it = m_fileByText.constFind(key);
    if (it != m_fileByText.constEnd())
        return it.value();
    auto *f = new (allocate(sizeof(SourceFileInfo))) SourceFileInfo{path, {}, unsigned(m_fileByText.size())};
    m_fileByText.insert(key, f);
    m_files.push_back(f);
    m_settled = false;
    return f;
}

AddressInfo *SourceAddressMap::add(const Path &path, int line, unsigned long address, bool statement)
{
    if (path.isEmpty())
        return nullptr;
    return add(fileInfo(path), line, address, statement);
}

AddressInfo *SourceAddressMap::add(SourceFileInfo *file, int line, unsigned long address, bool statement)
{
    auto *row = new (allocate(sizeof(AddressInfo)))
        AddressInfo{address & 0xFFFFFFFFul, line, file, m_added++, statement};
    m_all.push_back(row);
    m_settled = false;
    return row;
}

// Rows in address order, each address once: the first row added for an address names the
// file; among that file's rows for the address the last statement row added wins, or the last
// row where none is a statement (gdb's rule; what inserting one row at a time with it gives). Each file's rows are then in line order, and among rows of
// one line the one added last comes first.
void SourceAddressMap::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    // Sorted through compact keys: (address, order of adding) is the stable address order,
    // and comparing keys side by side in one array costs no pointer chasing.
    struct Key {
        uint32_t address;
        uint32_t order;
        AddressInfo *row;
    };
    if (!std::is_sorted(m_all.begin(), m_all.end(), [](const AddressInfo *x, const AddressInfo *y) {
            return x->address != y->address ? x->address < y->address : x->order < y->order;
        })) {
        std::vector<Key> keys;
        keys.reserve(m_all.size());
        for (AddressInfo *r : m_all)
            keys.push_back({uint32_t(r->address), r->order, r});
        std::sort(keys.begin(), keys.end(), [](const Key &x, const Key &y) {
            return x.address != y.address ? x.address < y.address : x.order < y.order;
        });
        for (size_t i = 0; i < keys.size(); ++i)
            m_all[i] = keys[i].row;
    }
    // The address's row, and the rows its lines own: a line keeps each statement row of its
    // own at an address another line's row took (gdb plants a line's breakpoint at every
    // statement row of the line), never a row that begins no statement.
    std::vector<AddressInfo *> kept, owned;
    kept.reserve(m_all.size());
    owned.reserve(m_all.size());
    for (size_t i = 0; i < m_all.size();) {
        size_t j = i;
        AddressInfo *best = m_all[i];
        for (; j < m_all.size() && m_all[j]->address == m_all[i]->address; ++j)
            if (m_all[j]->file == best->file && (m_all[j]->statement || !best->statement))
                best = m_all[j];
        kept.push_back(best);
        const size_t first = owned.size();
        owned.push_back(best);
        for (size_t k = i; k < j; ++k) {
            AddressInfo *r = m_all[k];
            if (!r->statement || r->file != best->file)
                continue;
            const bool listed = std::any_of(owned.begin() + std::ptrdiff_t(first), owned.end(),
                                            [r](const AddressInfo *o) { return o->line == r->line; });
            if (!listed)
                owned.push_back(r);
        }
        i = j;
    }
    m_rows.swap(kept);

    std::sort(m_files.begin(), m_files.end(), SourceFileInfoLess());
    for (SourceFileInfo *f : m_files)
        f->rows.clear();
    // Each file's rows by line; among rows of one line the one added last first. The rows are
    // first grouped by file (a counting pass), so that each file sorts only its own rows.
    struct LineKey {
        int line;
        uint32_t order;
        AddressInfo *row;
    };
    std::vector<size_t> start(m_fileByText.size() + 1, 0);
    for (const AddressInfo *r : owned)
        ++start[r->file->index + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<LineKey> keys(owned.size());
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (AddressInfo *r : owned)
        keys[fill[r->file->index]++] = {r->line, r->order, r};
    for (SourceFileInfo *f : m_files) {
        auto first = keys.begin() + std::ptrdiff_t(start[f->index]);
        auto last = keys.begin() + std::ptrdiff_t(start[f->index + 1]);
        std::sort(first, last, [](const LineKey &x, const LineKey &y) {
            return x.line != y.line ? x.line < y.line : x.order > y.order;
        });
        f->rows.reserve(size_t(last - first));
        for (auto k = first; k != last; ++k)
            f->rows.push_back(k->row);
    }
}

const std::vector<AddressInfo *> &SourceAddressMap::rows()
{
    settle();
    return m_rows;
}

const std::vector<SourceFileInfo *> &SourceAddressMap::files()
{
    settle();
    return m_files;
}

void SourceAddressMap::done()
{
    settle();
}

SourceFileInfo *SourceAddressMap::getSourceFileInfo(const Path &path)
{
    settle();
    auto it = std::lower_bound(m_files.begin(), m_files.end(), path,
                               [](const SourceFileInfo *f, const Path &p) { return f->path < p; });
    return it != m_files.end() && (*it)->path == path ? *it : nullptr;
}

bool SourceAddressMap::getSource(unsigned long address, unsigned long low, unsigned long high, Path &path,
                                 int &line, unsigned long &start, unsigned long &end)
{
    settle();
    if (m_rows.empty())
        return false;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), address,
                               [](const AddressInfo *r, unsigned long a) { return r->address < a; });
    if (it == m_rows.end() || (*it)->address != address) {
        if (it == m_rows.begin())
            return false;
        --it;
    }
    const AddressInfo *row = *it;
    const AddressInfo *next = (it + 1) != m_rows.end() ? *(it + 1) : nullptr;
    const unsigned long c = row->address;
    if (low <= c && c <= high) {
        start = c;
        end = (next && next->address < high) ? next->address - 1 : high;
        path = row->file->path;
        line = row->line;
        return true;
    }
    if (!next || next->address < low || next->address > high)
        return false;
    start = low;
    end = next->address - 1;
    path = next->file->path;
    line = next->line;
    return true;
}

bool SourceAddressMap::getAddresses(const Path &path, int line, std::vector<unsigned long> &addresses)
{
    SourceFileInfo *f = getSourceFileInfo(path);
    if (!f)
        return false;
    auto it = std::lower_bound(f->rows.begin(), f->rows.end(), line,
                               [](const AddressInfo *r, int l) { return r->line < l; });
    bool found = false;
    for (; it != f->rows.end() && (*it)->line == line; ++it) {
        addresses.push_back((*it)->address);
        found = true;
    }
    return found;
}

bool SourceAddressMap::getAddress(const Path &path, int line, unsigned long &address)
{
    std::vector<unsigned long> all;
    if (!getAddresses(path, line, all))
        return false;
    address = *std::min_element(all.begin(), all.end());
    return true;
}

void SourceAddressMap::setFunctionRange(unsigned long start, unsigned long end)
{
    settle();
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), start,
                               [](const AddressInfo *r, unsigned long a) { return r->address < a; });
    if (it != m_rows.end() && (*it)->address > start && (*it)->address <= end)
        (*it)->address = start;
}

void SourceAddressMap::dump(FILE *out)
{
    settle();
    std::fprintf(out, "Addresses:\n");
    for (const AddressInfo *r : m_rows)
        std::fprintf(out, "0x%lx %d %s\n", r->address, r->line, r->file->path.osPath());
    std::fprintf(out, "Sources:\n");
    for (SourceFileInfo *f : m_files) {
        std::fprintf(out, "File: %s\n", f->path.osPath());
        for (const AddressInfo *r : f->rows)
            std::fprintf(out, "Line: %d 0x%lx\n", r->line, r->address);
    }
}
