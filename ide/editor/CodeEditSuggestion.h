// A completion suggestion: a template with the picture shown before its name and the number of
// typed characters before the caret that its expansion replaces.
#pragma once

#include "ui/toolkit/guibuilder/CodeEditTemplate.h"

#include <QPixmap>

struct CodeEditSuggestion : CodeEditTemplate {
    int prefixLength = 0;
    QPixmap image;

    CodeEditSuggestion() = default;
    CodeEditSuggestion(const QPixmap &i, int prefix, const CodeEditTemplate &t)
        : CodeEditTemplate(t), prefixLength(prefix), image(i) {}
    // Sorted by name (code-unit order).
    friend bool operator<(const CodeEditSuggestion &a, const CodeEditSuggestion &b) { return a.name < b.name; }
};
