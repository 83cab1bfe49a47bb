// Helpers of the documentation generator's tests: an outline that records its rows, and the
// generator's process-wide state reset between tests.
#pragma once

#include "ide/help/docgen/DocGen.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

// Failed comparisons print texts, not code units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class RecordingOutline : public DocGenOutline
{
public:
    struct Recorded
    {
        Recorded *parent = nullptr;
        int kind = 0;
        QString text;
        int line = 0;
        bool open = false;
        std::vector<Recorded *> children;
    };

    Row *createRow(Row *parent, Row *after, int kind, const QString &text, int line) override;
    void setOpen(Row *row) override;

    // One line per row in tree order, indented two blanks per level: "<kind> <text> @<line>"
    // with " +" for an opened row.
    QStringList dump() const;

private:
    std::vector<std::unique_ptr<Recorded>> m_rows;
    std::vector<Recorded *> m_top;
};

// Empties the groups, objects, paragraph style and menu definitions every test starts without.
void resetDocGenGlobals();
