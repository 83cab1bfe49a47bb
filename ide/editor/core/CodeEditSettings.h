// The per-editor settings record that the environment's text-editor settings fill.
#pragma once

#include <QList>
#include <QStringList>

struct CodeEditSettings
{
    // Stored by number in "Text Editor/Undo Mode": append only.
    enum UndoMode : int { IndividualCharacters = 0, IndividualWords = 1, WholeOfLastInsertion = 2 };
    // Caret style: bits 0-1 shape (0 underline, 1 block, 2 vertical bar), bit 2 blinks.
    enum CaretStyle : int { Underline = 0, Block = 1, VerticalBar = 2, Blinks = 4 };

    int mateMatchingMode = 2;
    int overwriteCaretStyle = Block | Blinks;
    int insertCaretStyle = VerticalBar | Blinks;
    UndoMode undoMode = IndividualWords;
    int lineNumberMode = 0;
    bool diagnosticIcons = false;
    bool useTabs = false;
    int tabSize = 8;
    // 0 none, 1 keep the previous line's indentation, 2 smart.
    int indentMode = 1;
    int indentSize = 2;
    bool indentOpeningBrace = false;
    bool indentClosingBrace = false;
    // Lines above the caret line that the smart indenter reads.
    int indentContext = 100;
    bool ibeamCursor = true;
    bool hideCursorWhenTyping = false;
    bool horizontalScrollBar = true;
    bool verticalScrollBar = true;
    bool autoExpandTemplates = false;
    bool virtualSpace = false;
    bool editReadOnly = true;
    QStringList userKeywords;
    // Columns at which the renderer draws vertical guide lines.
    QList<int> columnGuides;
};

namespace CodeEditSettingsText {

// A caret-style choice as the settings record holds it: 2 for a text containing "Vertical",
// else 1 for "Block", else 0 (underline); plus 4 when it contains "Blinking".
int decodeCaretStyle(const QString &text);
// The guide columns of a column-guide text: parts split at ",", ";" or ":", empty parts dropped,
// each read as a decimal number (a part that is not one is dropped too).
QList<int> decodeColumnGuides(const QString &text);
// The indentation language of a file name (operating-system form, endings compared with case):
// "Java", "C and C++", "Assembly Language" (with *assembly set) or "Default". The target's
// assembler file type is compared as given, with no dot added.
QString indentLanguage(const QString &fileName, const QString &assemblerFileType, bool *assembly);

} // namespace CodeEditSettingsText
