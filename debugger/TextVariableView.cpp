/*
 * Writes the debugger's value tree as one line of text, or one line per top-level value, and
 * supplies the default evaluation modes of the builder base. Plain values and the openings of
 * aggregates both pass through add, which places separators, type, name and value. open and close
 * bracket the members and keep depth, atStart and the two stacks in step, so begins and ends must
 * be paired. A structure p with x and an array a comes out as p={x=2, a=[1, 2]} when names and
 * values are shown without types.
 */
#include "debugger/TextVariableView.h"

#include <memory>

int VariableListBuilder::getPointerEvalMode(const QString &, const QString &, unsigned, unsigned &)
{
    return ShowValue;
}

int VariableListBuilder::getArrayEvalMode(const QString &, const QString &, unsigned &)
{
    return ShowArray;
}

int VariableListBuilder::getStructEvalMode(const QString &, const QString &)
{
    return Dereference;
}

TextVariableView::TextVariableView(unsigned mode, unsigned maxElements, bool types, bool names, bool values,
                                   bool charPointers, const char *format, bool expand, bool aggregateValues,
                                   bool newlines)
    : topLevelNewlines(newlines), displayMode(mode), maxArrayElements(maxElements), floatFormat(format),
      showTypes(types), showNames(names), showValues(values), charPointersAsStrings(charPointers),
      expandAggregates(expand), showAggregateValues(aggregateValues)
{
}

int TextVariableView::getPointerEvalMode(const QString &, const QString &pointeeType, unsigned, unsigned &)
{
    if (charPointersAsStrings && (pointeeType == QLatin1String("char") || pointeeType == QLatin1String("const char")))
        return ShowString;
    return ShowValue;
}

int TextVariableView::getArrayEvalMode(const QString &, const QString &, unsigned &count)
{
    // The count is an in-out parameter: with a limit of 200, an array of 300 is cut to 200 here
    // and its closing bracket becomes ",...]". The flag describes only the array asked about last,
    // so open has to save it before a nested array overwrites it.
    arrayTruncated = count > maxArrayElements;
    if (arrayTruncated)
        count = maxArrayElements;
    return ShowArray;
}

void TextVariableView::add(const QString &name, const QString &type, const QString &value)
{
    // atStart suppresses the separator before the first item of an aggregate; newlines replace
    // commas only between top-level items, never inside brackets.
    if (!atStart)
        text += topLevelNewlines && depth == 0 ? QStringLiteral("\n") : QStringLiteral(", ");
    if (showTypes) {
        text += type + QLatin1Char(' ');
        atStart = false;
    }
    if (showNames) {
        text += name;
        atStart = false;
    }
    if (showValues) {
        // The equals sign belongs to the name, so array elements, which are written without names,
        // appear as bare values.
        if (showNames)
            text += QLatin1Char('=');
        text += value;
        atStart = false;
    }
}

void TextVariableView::addPrimitive(const QString &name, const QString &, const ExpressionType &value,
                                    const QString &type, MarkerType *marker)
{
    // Takes ownership first, so that the early return below frees the marker too.
    std::unique_ptr<MarkerType> owned(marker);
    // A collapsed aggregate has already been written as {...} or [...], so its plain members add
    // nothing.
    if (depth != 0 && !expandAggregates)
        return;
    // Modes 1 and 11 are not radixes: both format in base 10 and differ in the flag passed to
    // toStr. Other modes are the radix itself, so 16 gives base 16.
    const int radix = displayMode == 11 ? 10 : int(displayMode);
    // A char pointer shown as its string: an empty one still shows, as C writes it.
    if (value.getType() == ExpressionType::String && value.getString().isEmpty() && type == QLatin1String("char *")) {
        add(name, type, QStringLiteral("\"\""));
    } else {
        add(name, type, value.toStr(radix == 1 ? 10 : radix, displayMode == 11, displayMode == 1, floatFormat));
    }
    // Only a top-level plain value is remembered for getExpressionType; members of aggregates are
    // not.
    if (depth == 0) {
        lastValue = value;
        hasValue = true;
    }
}

void *TextVariableView::open(bool array, const QString &name, const ExpressionType &value, const QString &type,
                             MarkerType *marker)
{
    std::unique_ptr<MarkerType> owned(marker);
    QString opening;
    // An object reached through a reference shows the referenced address first, as gdb does
    // ("@0x20000004: {x = 2, y = 5}").
    const QString shown = showAggregateValues || type.endsWith(QLatin1Char('&')) ? value.toStr(16, false, false, nullptr)
                                                                                : QString();
    if (type.endsWith(QLatin1Char('&')) && shown.startsWith(QLatin1Char('@')))
        opening = shown + QStringLiteral(": ");
    else if (showAggregateValues)
        opening = shown;
    if (expandAggregates)
        opening += array ? QStringLiteral("[") : QStringLiteral("{");
    else
        opening += array ? QStringLiteral("[...]") : QStringLiteral("{...}");
    // The opening has to be written before the state below changes, because its separator and name
    // follow the rules of the enclosing level.
    add(name, type, opening);
    if (array)
        truncatedStack.append(arrayTruncated);
    atStart = true;
    ++depth;
    nameStack.prepend(showNames);
    // Structure members are named even where the outer level hides names, and array elements never
    // are; close restores the outer setting from nameStack.
    showNames = !array;
    return nullptr;
}

void TextVariableView::close(bool array)
{
    // truncatedStack gets an entry for arrays only, so closing an object must not take one. Both
    // stacks return the innermost entry first, this one from its end and nameStack from its front.
    const bool truncated = array && !truncatedStack.isEmpty() ? truncatedStack.takeLast() : false;
    if (expandAggregates) {
        if (array)
            text += truncated ? QStringLiteral(",...]") : QStringLiteral("]");
        else
            text += QLatin1Char('}');
    }
    // Needed after an aggregate without members, where atStart is still set from open and the next
    // sibling would lose its separator.
    atStart = false;
    if (!nameStack.isEmpty())
        showNames = nameStack.takeFirst();
    if (depth > 0)
        --depth;
}

void *TextVariableView::beginObject(const QString &name, const QString &, const ExpressionType &value,
                                    const QString &type, MarkerType *marker, unsigned)
{
    return open(false, name, value, type, marker);
}

void TextVariableView::endObject(void *)
{
    close(false);
}

void *TextVariableView::beginArray(const QString &name, const QString &, const ExpressionType &value,
                                   const QString &type, MarkerType *marker, unsigned)
{
    return open(true, name, value, type, marker);
}

void TextVariableView::endArray(void *)
{
    close(true);
}

bool TextVariableView::getExpressionType(ExpressionType &value) const
{
    // The value is copied out even when the result is false, so callers have to check the result
    // before using it.
    value = lastValue;
    return hasValue;
}
