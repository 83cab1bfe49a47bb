// The targets window's list of configured targets (the system's target definitions) without
// its widgets: the rows in order, each a target the factory made by class name with its own name
// and property values; loading from the stored definitions and the default definitions file,
// saving, import and export as definitions files, restoring the defaults, new, copy, paste,
// delete and rename, and the lookups by name and by target.
//
// Text forms. The setting holds the document without a document type; definitions files carry
// the document type "DravoOmbrel_Target_Definition_File" and are written as UTF-8. In both every
// row is an element named by its class name with the attribute "name" first and then the
// target's own attributes in the order of its properties, so an unchanged list gives the same
// text every time.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class PropertyValueList;
class QDomDocument;
class QDomElement;
class TargetInterface;
class TargetInterfaceFactory;

// Where the definitions are kept between runs: the setting "Target/Targets" (the document text)
// and the setting "Target/Initialised Targets" (the names of the default definitions already
// added once).
class TargetDefinitionStore
{
public:
    virtual ~TargetDefinitionStore() = default;
    virtual QString targets() const = 0;
    // Where targets() is kept, for messages: "the setting "Target/Targets"" and the file it is in.
    virtual QString targetsPlace() const { return QStringLiteral("The setting \"Target/Targets\""); }
    // Failures are HException (the list's save asks the user to retry).
    virtual void setTargets(const QString &text) = 0;
    virtual QStringList initialisedTargets() const = 0;
    virtual void setInitialisedTargets(const QStringList &names) = 0;
};

// The two settings in the environment (the product store); made on first use when the main
// window's settings class has not declared them.
class EnvironmentTargetDefinitionStore : public TargetDefinitionStore
{
public:
    EnvironmentTargetDefinitionStore();
    ~EnvironmentTargetDefinitionStore() override;
    QString targets() const override;
    QString targetsPlace() const override;
    void setTargets(const QString &text) override;
    QStringList initialisedTargets() const override;
    void setInitialisedTargets(const QStringList &names) override;

private:
    struct Settings;
    std::unique_ptr<Settings> m_settings;
};

// The two texts in memory (programs without settings, tests).
class MemoryTargetDefinitionStore : public TargetDefinitionStore
{
public:
    QString targets() const override { return targetsText; }
    void setTargets(const QString &text) override { targetsText = text; ++writes; }
    QStringList initialisedTargets() const override { return initialised; }
    void setInitialisedTargets(const QStringList &names) override { initialised = names; }

    QString targetsText;
    QStringList initialised;
    int writes = 0;
};

class TargetList
{
public:
    static constexpr const char *documentType = "DravoOmbrel_Target_Definition_File";

    struct Row
    {
        QString typeName; // the factory class name, also the element name
        TargetInterface *target; // owned by the list's pool, never by the row
    };

    // Neither is owned; both must outlive the list.
    TargetList(TargetInterfaceFactory &factory, TargetDefinitionStore &store);
    // Destroys every target the list has made, rows or not (the caller disconnects first).
    ~TargetList();
    TargetList(const TargetList &) = delete;
    TargetList &operator=(const TargetList &) = delete;

    const QList<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    TargetInterface *target(int row) const;
    QString typeName(int row) const;
    // The first row of the target, or -1.
    int rowOf(const TargetInterface *target) const;
    // The target of the first row whose target's name equals name exactly, or null.
    TargetInterface *targetByName(const QString &name) const;

    // Removes every row; the targets live on (the main window may hold one, the copy buffer
    // another's values).
    void clear() { m_rows.clear(); }

    // Rebuilds the rows: clears them, adds the stored definitions, then each definition of the
    // default file whose name ("name", else the element name) is not yet recorded as initialised,
    // recording it. Stores the names and saves when defaults were added. Throws HException: the
    // setting's parse error as "<where>, line <n>, column <m>: <message>" (the list stays empty) and the
    // default file's reader errors (the stored rows stay). A missing default file adds nothing
    // when missingDefaultsAllowed, else it is the reader's error.
    void load(const QString &defaultDefinitionsFile, bool missingDefaultsAllowed = false);
    // Adds a definitions file's rows at the top, in file order, before the rows already there.
    // Reader errors are HException ("<file>:<line>:<column>: <what>" for a damaged file), thrown
    // before any row changes.
    void loadFromFile(const QString &path);
    // Reads a definitions file for loadFromDocument; throws the reader's errors.
    static QDomDocument readFile(const QString &path);
    // Adds the document's rows as loadFromFile does.
    void loadFromDocument(const QDomDocument &document);
    // The row made from an element, inserted at index; -1 when the factory does not know the
    // element's class or the target rejects its properties.
    int addFromElement(const QDomElement &element, int index);
    // The stored text (no document type) and a definitions file's text (with it).
    QString settingText() const;
    QString fileText() const;
    // Writes settingText() to the store, or calls the save function when one is set: every save
    // the list makes (after new, paste, delete, rename, defaults added) goes through it.
    void save();
    void writeToStore();
    // The window's save, which asks to retry a failed write; an empty function writes directly.
    void setSaveFunction(std::function<void()> function) { m_saveFunction = std::move(function); }
    // Writes fileText() as UTF-8 through a temporary file that replaces the file only when
    // complete. Throws HException naming the file and the reason; the old file is then as it was.
    void saveToFile(const QString &path) const;
    // Empties both settings, loads again and saves: the rows are then the default file's.
    void restoreDefaults(const QString &defaultDefinitionsFile);

    // A new last row of the factory's table row index; -1 (nothing added) when the factory
    // cannot make it. Saves.
    int newTarget(int factoryRow);
    // The copy buffer: the row's type name, its name and its target's own property values.
    void copy(int row);
    bool canPaste() const { return !m_copiedType.isEmpty(); }
    // A new last row of the copied type named "Copy Of <name>", taking the copied values that
    // are not read-only and differ from their defaults. -1 when nothing is copied or the factory
    // cannot make the type. Saves.
    int paste();
    // Removes the row (its target lives on) and saves.
    void remove(int row);
    // Takes the text as the target's name, whatever it is, and saves.
    void rename(int row, const QString &name);

private:
    TargetInterface *make(const QString &typeName);
    void writeText(bool withDocumentType, QString &out) const;

    TargetInterfaceFactory &m_factory;
    TargetDefinitionStore &m_store;
    QList<Row> m_rows;
    std::vector<std::unique_ptr<TargetInterface>> m_pool;
    std::function<void()> m_saveFunction;
    QString m_copiedType;
    QString m_copiedName;
    std::unique_ptr<PropertyValueList> m_copiedProperties;
};
