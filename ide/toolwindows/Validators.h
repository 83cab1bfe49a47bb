// Input checks for line edits and spin boxes: radix-aware integers (and the spin box that uses
// them), byte strings in hexadecimal, Java class and package names and plain file names.
#pragma once

#include <QIntValidator>
#include <QSpinBox>
#include <QValidator>

class BaseValidator : public QIntValidator
{
public:
    // Bases outside 2..36 become 16.
    BaseValidator(QObject *parent, const char *name, int base);
    BaseValidator(int bottom, int top, int base, QObject *parent, const char *name = nullptr);
    void setBase(int base);
    int base() const { return m_base; }
    State validate(QString &text, int &cursor) const override;

private:
    int m_base = 16;
};

class SpinBox : public QSpinBox
{
public:
    SpinBox(int minimum, int maximum, int step, QWidget *parent, const char *name, int base);
    // Also sets the prefix ("0x" for 16) and a new validator of that base.
    void setBase(int base);
    int base() const { return m_base; }
    void updateLook();
    QString mapValueToText(int value) const { return QString::number(value, m_base); }
    int mapTextToValue(bool *ok) const;

protected:
    QString textFromValue(int value) const override { return mapValueToText(value); }
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;

private:
    int m_base = 16;
    BaseValidator *m_validator = nullptr;
};

class HexValidator : public QValidator
{
public:
    // A byte limit of -1 means none.
    HexValidator(QObject *parent, int byteLimit = -1);
    State validate(QString &text, int &cursor) const override;
    void fixup(QString &text) const override;
    // Two-digit groups separated by single blanks; the cursor follows the edits.
    void checkSpacing(QString &text, int &cursor) const;
    int byteLimit() const { return m_byteLimit; }

protected:
    int m_byteLimit = -1;
};

class AIDValidator : public HexValidator
{
public:
    explicit AIDValidator(QObject *parent) : HexValidator(parent, 16) {}
};

class PrefixedHexValidator : public QValidator
{
public:
    PrefixedHexValidator(QObject *parent, int byteLimit = -1);
    State validate(QString &text, int &cursor) const override;
    void fixup(QString &text) const override;

private:
    int m_byteLimit = -1;
};

class JavaClassNameValidator : public QValidator
{
public:
    // Append only: stored by callers.
    enum NameType { SimpleName = 0, SimpleOrQualifiedName = 1, QualifiedName = 2 };
    JavaClassNameValidator(QObject *parent, const char *name, NameType type);
    void setNameType(NameType type) { m_type = type; }
    State validate(QString &text, int &cursor) const override;
    static bool isLetter(QChar c);
    static bool isLetterOrDigit(QChar c);
    static bool isJavaKeyword(const QString &word);

private:
    NameType m_type;
};

class FileNameValidator : public QValidator
{
public:
    FileNameValidator(QObject *parent, const char *name = nullptr);
    State validate(QString &text, int &cursor) const override;
    static bool validChar(QChar c);
};

// The number of bytes a hex text gives: digit pairs, a non-digit ends a byte, a final lone
// digit does not count.
int hexByteCount(const QString &text);
