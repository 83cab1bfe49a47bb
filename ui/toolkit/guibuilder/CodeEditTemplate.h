// A code template of the GUI definition, the record the code editor expands: a short key, the
// name the user sees, and the text inserted, in which the first "|" marks where the caret goes
// (every "|" is removed) and line feeds separate lines.
#pragma once

#include <QString>

struct CodeEditTemplate {
    QString key;       // the trigger typed in the editor
    QString name;      // the menu text
    QString expansion; // with real line breaks

    CodeEditTemplate() = default;
    CodeEditTemplate(const QString &k, const QString &n, const QString &e) : key(k), name(n), expansion(e) {}
    friend bool operator==(const CodeEditTemplate &, const CodeEditTemplate &) = default;
};
