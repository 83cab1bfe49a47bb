// Type descriptions that a cast in an expression names: C base types, types the evaluator
// knows by name, pointers, arrays, inline structures and register layouts. Evaluators tell
// them apart by class (dynamic_cast).
#pragma once

#include <QList>
#include <QString>

#include <memory>

class Expression;

class BaseType
{
public:
    BaseType() = default;
    BaseType(const BaseType &) = delete;
    BaseType &operator=(const BaseType &) = delete;
    virtual QString dump() const = 0;
    virtual ~BaseType();
};

class SimpleType : public BaseType
{
public:
    enum Kind : int { Char = 0, Short = 1, Int = 2, Long = 3, LongLong = 4 };
    SimpleType(int kind, bool isUnsigned, bool isSigned = false)
        : kind(kind), isUnsigned(isUnsigned), isSigned(isSigned && !isUnsigned) {}
    QString dump() const override;

    int kind;
    bool isUnsigned;
    // Written "signed": only a char tells it apart, as in C, where char, signed char and
    // unsigned char are three types and plain char's signedness is the target's.
    bool isSigned;
};

// A name that the evaluator's isUserTypeName accepted ("struct s" included).
class UserType : public BaseType
{
public:
    explicit UserType(const QString &name) : name(name) {}
    QString dump() const override;

    QString name;
};

class PointerType : public BaseType
{
public:
    explicit PointerType(std::unique_ptr<BaseType> pointee);
    ~PointerType() override;
    QString dump() const override;

    BaseType *pointee; // owned
};

class ArrayType : public BaseType
{
public:
    ArrayType(std::unique_ptr<BaseType> elementType, std::unique_ptr<Expression> bound);
    ~ArrayType() override;
    QString dump() const override;

    BaseType *elementType; // owned
    Expression *bound;     // owned; the text between the brackets, never evaluated here
};

struct FieldType
{
    QString name; // null when the field has no name
    BaseType *type = nullptr; // owned by the structure
    int bits = 0; // bit-field width, 0 for an ordinary field
};

class StructType : public BaseType
{
public:
    StructType() = default;
    ~StructType() override;
    QString dump() const override;

    QList<FieldType *> fields; // owned, in order
};

struct BitFieldType
{
    QString name;
    int bitOffset = 0;
    int bitSize = 0;
};

class RegisterType : public BaseType
{
public:
    explicit RegisterType(int size) : size(size) {}
    ~RegisterType() override;
    QString dump() const override;

    int size;
    QList<BitFieldType *> fields; // owned, in order
};
