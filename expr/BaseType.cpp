/*
 * Turns type descriptions into text and releases what they own. Pointers, arrays and structs ask
 * their nested types for text and add their own marks around it. Ownership follows the same tree:
 * deleting an outer type deletes those under it, so two owners must not share a nested type.
 */
#include "expr/BaseType.h"

#include "expr/Expression.h"

BaseType::~BaseType() = default;

QString SimpleType::dump() const
{
    static const char *const names[] = {"char", "short", "int", "long", "long long"};
    // C treats char and signed char as distinct types, so signed is spelled out for char alone; a
    // signed int prints as int.
    QString text = isUnsigned ? QStringLiteral("unsigned ")
                   : isSigned && kind == Char ? QStringLiteral("signed ")
                                              : QString();
    // A kind outside the table prints as int instead of indexing past its end.
    text += QLatin1String(kind >= 0 && kind <= 4 ? names[kind] : "int");
    return text;
}

QString UserType::dump() const
{
    return name;
}

PointerType::PointerType(std::unique_ptr<BaseType> pointee) : pointee(pointee.release()) {}

PointerType::~PointerType()
{
    delete pointee;
}

QString PointerType::dump() const
{
    return QLatin1Char('*') + pointee->dump();
}

ArrayType::ArrayType(std::unique_ptr<BaseType> elementType, std::unique_ptr<Expression> bound)
    : elementType(elementType.release()), bound(bound.release())
{
}

ArrayType::~ArrayType()
{
    delete elementType;
    delete bound;
}

QString ArrayType::dump() const
{
    // A null bound leaves the brackets empty, so int elements give int[].
    return elementType->dump() + QLatin1Char('[') + (bound ? bound->dump() : QString())
        + QLatin1Char(']');
}

StructType::~StructType()
{
    for (FieldType *field : std::as_const(fields)) {
        delete field->type;
        delete field;
    }
}

QString StructType::dump() const
{
    QString text;
    for (const FieldType *field : fields) {
        text += field->type->dump() + QLatin1Char(' ') + field->name;
        // Zero bits means no width is printed: int a; against int a:3; for three bits.
        if (field->bits != 0)
            text += QLatin1Char(':') + QString::number(field->bits);
        text += QLatin1Char(';');
    }
    return text;
}

RegisterType::~RegisterType()
{
    qDeleteAll(fields);
}

QString RegisterType::dump() const
{
    QString text = QString::number(size);
    for (const BitFieldType *field : fields)
        text += QLatin1Char(' ') + field->name + QLatin1Char(' ') + QString::number(field->bitOffset)
            + QLatin1Char(' ') + QString::number(field->bitSize);
    return text;
}
