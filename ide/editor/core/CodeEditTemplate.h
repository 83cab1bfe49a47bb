// A code template: a short key, the name the user sees, and the text inserted, in which the
// first "|" marks where the caret goes (every "|" is removed) and line feeds separate lines.
#pragma once

#include <QString>

struct CodeEditTemplate {
    QString key;
    QString name;
    QString expansion;

    CodeEditTemplate() = default;
    CodeEditTemplate(const QString &k, const QString &n, const QString &e) : key(k), name(n), expansion(e) {}
    friend bool operator==(const CodeEditTemplate &, const CodeEditTemplate &) = default;
};
