// The editor widget of source files and listings.
#pragma once

#include "foundation/Path.h"

#include <QStringList>
#include <QWidget>

class CodeEdit : public QWidget
{
    Q_OBJECT
public:
    // What a document window shows its file as; the main window finds open windows by path
    // and kind.
    enum Kind { TextKind = 0, DisassemblyKind = 1 };

    explicit CodeEdit(QWidget *parent = nullptr, const Path &path = Path());

    const Path &filePath() const { return m_path; }
    virtual Kind editorKind() const { return TextKind; }

    // Replaces the whole text by the lines, one line each, and repaints.
    void setText(const QStringList &lines);
    // Empties the editor.
    void clear();
    const QStringList &lines() const { return m_lines; }

    // Called by the main window after a build and when the shown file is opened again.
    virtual void updateAfterBuild() {}

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Path m_path;
    QStringList m_lines;
};
