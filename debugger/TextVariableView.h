// A variable-list builder that renders the values it is given as one line (or a few lines) of
// text: names, types and values joined by fixed separators, aggregates in brackets and braces,
// arrays cut at a maximum element count.
#pragma once

#include "debugger/VariableListBuilder.h"

#include <QList>

class TextVariableView : public VariableListBuilder
{
public:
    // displayMode: 1 character, 2 binary, 8 octal, 10 signed, 11 unsigned, 16 hexadecimal.
    // floatFormat is not copied: it must outlive the view.
    TextVariableView(unsigned displayMode, unsigned maxArrayElements, bool showTypes, bool showNames,
                     bool showValues, bool charPointersAsStrings, const char *floatFormat, bool expandAggregates,
                     bool showAggregateValues, bool topLevelNewlines);
    ~TextVariableView() = default;

    int getPointerEvalMode(const QString &expression, const QString &pointeeType, unsigned pointerValue,
                           unsigned &count) override;
    int getArrayEvalMode(const QString &expression, const QString &type, unsigned &count) override;
    void addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker) override;
    void *beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker, unsigned size) override;
    void endObject(void *handle) override;
    void *beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                     const QString &type, MarkerType *marker, unsigned size) override;
    void endArray(void *handle) override;

    // Whether a value was rendered at the top level, and the last such value.
    bool getExpressionType(ExpressionType &value) const;

    bool hasValue = false;
    ExpressionType lastValue;
    QString text;

private:
    void add(const QString &name, const QString &type, const QString &value);
    void *open(bool array, const QString &name, const ExpressionType &value, const QString &type, MarkerType *marker);
    void close(bool array);

    bool atStart = true;
    bool topLevelNewlines;
    int depth = 0;
    unsigned displayMode;
    unsigned maxArrayElements;
    const char *floatFormat;
    bool showTypes;
    bool showNames;
    bool showValues;
    bool charPointersAsStrings;
    bool expandAggregates;
    bool showAggregateValues;
    QList<bool> nameStack; // most recent first
    bool arrayTruncated = false;  // of the array getArrayEvalMode was last asked about
    QList<bool> truncatedStack;   // of the open arrays, innermost last
};
