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
    int lineNumberMode = 4;
    bool diagnosticIcons = false;
    bool useTabs = false;
    int tabSize = 4;
    int indentMode = 0;
    int indentSize = 4;
    bool indentOpeningBrace = false;
    bool indentClosingBrace = false;
    bool indentContext = false;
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
