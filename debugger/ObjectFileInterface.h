// A built program as the symbol browser and the memory-usage window see it: sizes, symbol
// records, segments and sections.
#pragma once

#include <QString>

#include <vector>

class FileMappings;
class Path;

class SymbolInformation
{
public:
    // Stored by the symbol browser's views: append only.
    enum ItemType { Variable = 4097, Section = 4098, Label = 4099, Equate = 4100, Function = 4101 };
    enum Access { Public = 0, Private = 1 };

    SymbolInformation(ItemType type, const QString &name, unsigned int start, unsigned int size,
                      const QString &dataType, const QString &section, const QString &fileName,
                      int line, Access access);
    virtual ~SymbolInformation() = default;

    virtual unsigned int start() const { return m_start; }
    virtual unsigned int end() const { return m_end; }
    virtual unsigned int size() const { return m_size; }
    virtual int line() { return m_line; }
    virtual ItemType itemType() const { return m_itemType; }
    virtual Access access() const { return m_access; }
    // start as "%08x".
    virtual QString valueString() const;
    // The size with thousands separators; a null string for size 0.
    virtual QString sizeString() const;
    virtual QString startString() const;
    // The last address; a null string for size 0.
    virtual QString endString() const;
    virtual QString rangeString() const;
    virtual QString fileNameString() { return m_fileName; }
    virtual QString symbolName() const { return m_symbolName; }
    virtual QString dataTypeString() { return m_dataType; }
    virtual QString sectionString() const { return m_section; }

protected:
    unsigned int m_start;
    unsigned int m_size;
    unsigned int m_end;
    int m_line;
    ItemType m_itemType;
    Access m_access;
    QString m_fileName;
    QString m_symbolName;
    QString m_dataType;
    QString m_section;
};

class SegmentInformation
{
public:
    SegmentInformation(QString name, QString addressSpace, unsigned int start, unsigned int size,
                       unsigned int used)
        : m_name(std::move(name)), m_addressSpace(std::move(addressSpace)), m_start(start),
          m_size(size), m_used(used) {}
    virtual ~SegmentInformation() = default;

    virtual QString name() const { return m_name; }
    virtual QString addressSpace() const { return m_addressSpace; }
    virtual unsigned int start() const { return m_start; }
    virtual unsigned int size() const { return m_size; }
    virtual unsigned int used() const { return m_used; }

private:
    QString m_name;
    QString m_addressSpace;
    unsigned int m_start, m_size, m_used;
};

class SectionInformation
{
public:
    enum Type { Code = 0, Data = 1 };

    SectionInformation(QString name, QString addressSpace, unsigned int start, unsigned int size, Type type)
        : m_name(std::move(name)), m_addressSpace(std::move(addressSpace)), m_start(start),
          m_size(size), m_type(type) {}
    virtual ~SectionInformation() = default;

    virtual QString name() const { return m_name; }
    virtual QString addressSpace() const { return m_addressSpace; }
    virtual unsigned int start() const { return m_start; }
    virtual unsigned int size() const { return m_size; }
    virtual Type type() const { return m_type; }

private:
    QString m_name;
    QString m_addressSpace;
    unsigned int m_start, m_size;
    Type m_type;
};

// Records handed out are made with new and belong to the caller.
class ObjectFileInterface
{
public:
    virtual ~ObjectFileInterface() = default;

    virtual unsigned int codeSize() = 0;
    virtual unsigned int dataSize() = 0;
    virtual unsigned int constSize() = 0;
    virtual void iterateSymbols() = 0;
    // The next record, null at the end; a pass starts with iterateSymbols().
    virtual SymbolInformation *nextSymbol() = 0;
    // The record of the section of that name even where nextSymbol leaves it out (the run copy
    // of a section that holds symbols of its own); null when there is no such section. The
    // caller owns it.
    virtual SymbolInformation *sectionRecord(const QString &) { return nullptr; }
    virtual bool getSegments(std::vector<SegmentInformation *> &out) = 0;
    virtual bool getSections(std::vector<SectionInformation *> &out) = 0;
    virtual bool disassemble(const Path &sourceFile, unsigned int line, FileMappings *out) = 0;
};
