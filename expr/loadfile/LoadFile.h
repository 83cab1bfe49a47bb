// The load-file model: sections of bytes at target addresses, the load file that holds them,
// and the list of load files that one download or verification works on.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class AddressRanges;

// One run of bytes at a 32-bit target address, optionally overlaid by a patch: a private
// full-length copy that the target layer modifies (software breakpoints) before a download.
class LoadFileSectionInterface
{
public:
    virtual ~LoadFileSectionInterface() = default;

    virtual const char *name() const = 0;
    virtual uint32_t address() const = 0;
    virtual uint32_t length() const = 0;
    // The patch bytes when patched is set and a patch exists, else the unpatched bytes.
    virtual const uint8_t *data(bool patched) const = 0;
    // Makes the patch (a copy of the unpatched bytes) when there is none; returns it.
    virtual uint8_t *createPatch() = 0;
    virtual void clearPatch() = 0;

    // Same address and length, and equal unpatched bytes (or no bytes on both sides).
    bool operator==(const LoadFileSectionInterface &other) const;
};

// A section over bytes it borrows: whoever creates it keeps them alive as long as the section.
class StandardLoadFileSection : public LoadFileSectionInterface
{
public:
    StandardLoadFileSection(const char *name, uint32_t address, uint32_t length, const uint8_t *data);
    ~StandardLoadFileSection() override;

    const char *name() const override { return m_name.constData(); }
    uint32_t address() const override { return m_address; }
    uint32_t length() const override { return m_length; }
    const uint8_t *data(bool patched) const override;
    uint8_t *createPatch() override;
    void clearPatch() override;

protected:
    QByteArray m_name;
    uint32_t m_address;
    uint32_t m_length;
    const uint8_t *m_data;
    std::unique_ptr<uint8_t[]> m_patch;
};

// A section that owns its bytes and grows at its end; the text readers build theirs this way.
class ExpandingLoadFileSection : public StandardLoadFileSection
{
public:
    ExpandingLoadFileSection(const char *name, uint32_t address);

    // Appends n bytes of unset content and returns them. Earlier pointers to the bytes become
    // invalid; a patch is dropped, since it no longer covers the section.
    uint8_t *expand(uint32_t n);
    // Room for n bytes in all without moving the content. Untouched room costs address space,
    // not memory, so a reader reserves the most its file can still hold and never copies.
    void reserve(uint32_t n) { m_store.reserve(n); }
    // Gives back room far beyond the length: a section is done growing.
    void trim();

private:
    std::vector<uint8_t> m_store;
};

// The sections of a load file: the main list (owned) for code and data memory and the EEPROM
// list (not owned). Each list keeps the order of add/addee until sort().
class LoadFileSections
{
public:
    LoadFileSections() = default;
    LoadFileSections(const LoadFileSections &) = delete;
    LoadFileSections &operator=(const LoadFileSections &) = delete;
    virtual ~LoadFileSections();

    void add(LoadFileSectionInterface *section) { m_sections.append(section); }
    void addee(LoadFileSectionInterface *section) { m_eeSections.append(section); }

    const QList<LoadFileSectionInterface *> &sections() const { return m_sections; }
    const QList<LoadFileSectionInterface *> &eeSections() const { return m_eeSections; }

    // The first main section that holds address .. address + length; with length 0 the section
    // containing the address, where a section's end address also matches. Null when none.
    LoadFileSectionInterface *find(uint32_t address, uint32_t length) const;
    uint32_t firstSectionStartAddress() const;
    uint32_t length() const;
    uint32_t eelength() const;
    // One unmerged range per main section that holds bytes (an empty section places none); a
    // section running past 0xFFFFFFFF gives a second range for the bytes that wrap to 0.
    void getSectionAddressRanges(AddressRanges &ranges) const;
    void sort();
    // Deletes the main sections and empties the main list.
    void clear();

private:
    QList<LoadFileSectionInterface *> m_sections;
    QList<LoadFileSectionInterface *> m_eeSections;
};

// A program image as sections, created on first use through loadFileSections().
class LoadFileInterface
{
public:
    // The largest image makeContiguous makes (bytes from the lowest to the highest address).
    static constexpr uint64_t maxContiguousSpan = 0x10000000; // 256 MiB

    LoadFileInterface() = default;
    LoadFileInterface(const LoadFileInterface &) = delete;
    LoadFileInterface &operator=(const LoadFileInterface &) = delete;
    virtual ~LoadFileInterface();

    virtual bool hasEntryPoint() const = 0;
    virtual void setEntryPoint(uint32_t address) = 0;
    virtual uint32_t entryPoint() = 0;
    // True when the file places its own bytes; false when it needs a load address from outside.
    virtual bool hasLoadAddress() const = 0;
    virtual void setLoadAddress(uint32_t address) = 0;
    // Replaces the main list by one section "Contiguous section" spanning all sections, gaps
    // filled with fill. Throws HException when the span exceeds maxContiguousSpan.
    virtual void makeContiguous(uint8_t fill);
    virtual void sortLoadFileSections();
    virtual bool hasSymbols() { return false; }
    virtual uint32_t getLoadAddress() { return 0; }
    // Fills the section lists; false when the sections cannot be read.
    virtual bool createLoadFileSections() = 0;

    // The sections, created on first use. Throws HException "cannot read sections from load
    // file" when they cannot be created; the file then stays not loaded.
    LoadFileSections &loadFileSections();
    void clearPatches();
    // Deletes the main sections so that the next loadFileSections() creates them again.
    void invalidateLoadFileSections();
    bool isLoaded() const { return m_loaded; }

protected:
    LoadFileSections m_sections;
    bool m_loaded = false;
};

// A load file with a stored entry point; the readers of the plain formats derive from it.
class StandardLoadFile : public LoadFileInterface
{
public:
    bool hasEntryPoint() const override { return m_hasEntryPoint; }
    void setEntryPoint(uint32_t address) override;
    uint32_t entryPoint() override { return m_entryPoint; }

private:
    uint32_t m_entryPoint = 0;
    bool m_hasEntryPoint = false;
};

struct LoadFileListItem
{
    LoadFileListItem(LoadFileInterface *loadFile, const char *name, bool owned);

    LoadFileInterface *loadFile;
    QByteArray name;
    bool owned;
};

// The load files of one download, in order. Owned load files are destroyed through the
// program's load-file factory with the list.
class LoadFileList
{
public:
    LoadFileList() = default;
    LoadFileList(const LoadFileList &) = delete;
    LoadFileList &operator=(const LoadFileList &) = delete;
    virtual ~LoadFileList();

    void add(LoadFileInterface *loadFile, const char *name, bool owned);
    // Sorts every file's sections (creating them), then the files by first-section address.
    void sort();
    // True when two different files of the list put bytes at the same address.
    bool overlap() const;

    const QList<LoadFileListItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QList<LoadFileListItem>::const_iterator begin() const { return m_items.begin(); }
    QList<LoadFileListItem>::const_iterator end() const { return m_items.end(); }

private:
    QList<LoadFileListItem> m_items;
};
