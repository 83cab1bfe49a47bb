// The entries of the source browser's symbol database: functions and methods, variables and
// members, typedefs, enumerations and macros, with their C renderings.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SourceBrowserContainer;

class SourceBrowserObject
{
public:
    // Kinds of entry; the outline also uses 9-11 for its own rows. Append only.
    enum Phylum : int {
        NoPhylum = 0,
        ClassPhylum = 1,
        MethodPhylum = 2,
        VariablePhylum = 3,
        TypedefPhylum = 4,
        StructPhylum = 5,
        EnumPhylum = 6,
        NamespacePhylum = 7,
        MacroPhylum = 8,
        DefinePhylum = 9,
        IncludePhylum = 10,
        FixmePhylum = 11,
    };
    // Append only.
    enum Access : int {
        GlobalAccess = 0,
        PublicAccess = 1,
        ProtectedAccess = 2,
        PackageAccess = 3,
        PrivateAccess = 4,
    };

    SourceBrowserObject() = default;
    SourceBrowserObject(const SourceBrowserObject &) = delete;
    SourceBrowserObject &operator=(const SourceBrowserObject &) = delete;
    virtual ~SourceBrowserObject();

    // The entry as C text (mode bits: see the subclasses); the base gives the name.
    virtual QString asString(int mode) const;
    // Whether the other entry declares the same thing; the base is never equal.
    virtual bool isEqual(const SourceBrowserObject *other) const;

    Access access() const { return accessKind; }
    bool isGlobal() const { return accessKind == GlobalAccess; }
    bool isPublic() const { return accessKind == PublicAccess; }
    bool isProtected() const { return accessKind == ProtectedAccess; }
    bool isPackage() const { return accessKind == PackageAccess; }
    bool isPrivate() const { return accessKind == PrivateAccess; }

    // scopePath + "." + name, or the name alone at the top level.
    QString path() const;

    Phylum phylum = NoPhylum;
    QString name;
    QString scopePath;
    Access accessKind = GlobalAccess;
    int declarationLine = -1; // all lines 0-based, -1 for none
    int declarationEndLine = -1;
    int definitionLine = -1;
    int definitionEndLine = -1;
    QString declarationFile; // canonical paths
    QString definitionFile;
    QString comment;
    QString region;
    SourceBrowserContainer *parent = nullptr; // not owned

    // How many of the non-owning tables (typedefs, structs, classes) list the entry; the
    // database frees such an entry when the last of them lets it go.
    int links = 0;
};

class SourceBrowserVariable : public SourceBrowserObject
{
public:
    explicit SourceBrowserVariable(Phylum kind) { phylum = kind; }

    QString asString(int mode) const override;
    // Equal to another variable (or subclass) of the same name.
    bool isEqual(const SourceBrowserObject *other) const override;

    const QString &type() const { return typeText; }
    void setType(const QString &text) { typeText = text.trimmed(); }
    bool isStatic() const { return staticFlag; }
    void setStatic(bool on) { staticFlag = on; }
    bool isConst() const { return constFlag; }
    void setConst(bool on) { constFlag = on; }
    // Where the name goes inside the type text; outside the text means after it.
    int namePos() const { return nameIndex; }
    void setNamePos(int index) { nameIndex = index; }

protected:
    QString typeText;
    bool staticFlag = false;
    bool constFlag = false;
    int nameIndex = -1;
};

// One parameter of a method: a plain value.
class SourceBrowserArgument
{
public:
    const QString &name() const { return nameText; }
    void setName(const QString &text) { nameText = text.trimmed(); }
    const QString &type() const { return typeText; }
    void setType(const QString &text) { typeText = text.trimmed(); }
    int namePos() const { return nameIndex; }
    void setNamePos(int index) { nameIndex = index; }

    // The parameter as C text; mode bit 4 drops a leading "__" of the name.
    QString toString(int mode) const;

private:
    QString nameText;
    QString typeText;
    int nameIndex = -1;
};

class SourceBrowserMethod : public SourceBrowserVariable
{
public:
    // Mode bits of asString.
    enum Mode {
        WithReturnType = 1,
        NoSeparator = 2,
        ArgumentsOnLines = 4,
        ReturnTypeOnLine = 8,
        DropUnderscores = 16,
    };

    SourceBrowserMethod() : SourceBrowserVariable(MethodPhylum) {}
    ~SourceBrowserMethod() override;

    QString asString(int mode) const override;
    // Equal to a method of the same name and the same argument types in order.
    bool isEqual(const SourceBrowserObject *other) const override;

    const QList<SourceBrowserArgument *> &arguments() const { return argumentList; }
    // Takes the argument over.
    void addArgument(SourceBrowserArgument *argument) { argumentList.append(argument); }

    bool isVirtual() const { return virtualFlag; }
    void setVirtual(bool on) { virtualFlag = on; }
    bool isPure() const { return false; }
    bool isConstructor() const { return false; }
    bool isDestructor() const { return false; }

private:
    QList<SourceBrowserArgument *> argumentList;
    bool virtualFlag = false;
};

class SourceBrowserEnum : public SourceBrowserVariable
{
public:
    explicit SourceBrowserEnum(Phylum kind) : SourceBrowserVariable(kind) {}
    QString asString(int mode) const override;

    QStringList values;
};

class SourceBrowserMacro : public SourceBrowserObject
{
public:
    SourceBrowserMacro()
    {
        phylum = MacroPhylum;
        accessKind = PublicAccess;
    }
    QString asString(int mode) const override;

    // The whole directive, continuation lines joined.
    QString definition;
};

// One base of a class head; the access is the lexer's keyword kind (Public 258, Protected 259,
// Private 260), 0 until the parser sets it.
class SourceBrowserBaseClass
{
public:
    const QString &name() const { return nameText; }
    void setName(const QString &text) { nameText = text; }
    int access() const { return accessKind; }
    void setAccess(int kind) { accessKind = kind; }
    bool isPublic() const { return accessKind == 258; }
    bool isProtected() const { return accessKind == 259; }
    bool isPrivate() const { return accessKind == 260; }

private:
    QString nameText;
    int accessKind = 0;
};
