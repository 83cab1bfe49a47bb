// The file-type filters of the IDE's file chooser: an ordered list of (pattern, description)
// pairs numbered from 1, the default among them, and how an accepted file name moves the
// default.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class FileDialogFilters
{
public:
    struct Filter {
        QString pattern;     // one or more wildcards separated by ";" or by blanks
        QString description; // "All Files"
    };

    // One filter, "*" (All Files), and the default number 2: the first filter a caller adds
    // becomes the default unless another is set.
    FileDialogFilters();

    void addFilter(const QString &pattern, const QString &description);
    const QList<Filter> &filters() const { return m_filters; }
    int count() const { return int(m_filters.size()); }

    // The 1-based number of the first filter whose pattern is the argument, or failing that,
    // whose ";"-separated parts hold it (exact, case-sensitive); 0 when none matches.
    int getFilterIndex(const QString &pattern) const;
    // Leaves the default alone when no filter matches.
    void setDefaultFilter(const QString &pattern);
    // The default filter's pattern; empty when the number is 0 or beyond the list.
    QString defaultFilter() const;
    int defaultFilterIndex() const { return m_defaultIndex; }
    void setDefaultFilterIndex(int index) { m_defaultIndex = index; }

    // "Description (patterns)" of the filter with that 1-based number, the wildcards separated
    // by blanks as the chooser takes them ("C Files (*.c *.h)"); empty out of range.
    QString displayString(int index) const;
    // Every display string joined with ";;": the chooser's filter text.
    QString filterText() const;
    // The display string to preselect for a proposed file name: the filter of "*." and its
    // last extension; with no name, the default filter. Empty: leave the chooser's choice.
    QString preselection(const QString &fileName) const;
    // The default follows an accepted file: the filter of its extension, else a new filter
    // "*.ext" ("ext Files") that becomes the default; without an extension, no default.
    void noteAccepted(const QString &fileName);

    // Writes "description" NUL "pattern" NUL per filter and a final NUL into buffer, within
    // size bytes: each pair costs its two lengths plus 2 from a budget of size - 2, and
    // writing stops at the first pair that does not fit. Nothing at all below 2 bytes.
    // Returns the number of bytes written.
    int generateFilterString(char *buffer, int size) const;

    // The text after the last dot of the name part; empty when there is none.
    static QString lastExtension(const QString &fileName);

private:
    QList<Filter> m_filters;
    int m_defaultIndex = 2;
};
