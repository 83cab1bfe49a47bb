// The texts of the editors' data tips and of the call-frame selector while debugging.
#pragma once

#include <QString>

namespace debugtips {

// The tip of a value: the extended table form around the formatted rows of a number, or
// "  word = value  ". The word comes from the editor and is escaped for the rich text.
QString dataTip(const QString &word, const QString &value);
QString extendedDataTip(const QString &word, const QString &formattedRows);

// The call-frame selector lists the outermost frame first: the frame of an item, and the item
// of a frame, among `count` frames.
inline int frameOfItem(int count, int item) { return count - item - 1; }
inline int itemOfFrame(int count, int frame) { return count - frame - 1; }

// The selector's text for a frame without a function name.
QString unknownFunction(const QString &formattedPc);

} // namespace debugtips
