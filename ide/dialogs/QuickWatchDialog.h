// The modal look at one expression of the program being debugged: its value as an expandable
// tree in the frame selected in the IDE and in the scope of a source position, without adding
// it to a watch window. Further expressions are typed into the field and evaluated on Return.
#pragma once

#include "ide/debugviews/gui/VariableWindows.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

class OmbrelLineEdit;

// A watch view that shows exactly one expression, evaluated by itself.
class QuickWatchVariableView : public WatchVariableView
{
    Q_OBJECT

public:
    QuickWatchVariableView(QWidget *parent, const QString &fileName, unsigned lineNumber);

    QString expression() const { return m_expression; }
    void setExpression(const QString &expression) { m_expression = expression; }
    QString fileName() const { return m_fileName; }
    unsigned lineNumber() const { return m_lineNumber; }

public Q_SLOTS:
    // Evaluates the stored expression again; its rows replace the view's, the first is opened.
    void refresh();

private:
    QString m_expression;
    QString m_fileName;
    unsigned m_lineNumber;
};

class QuickWatchDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // The file (host form) and line (from 1) scope the evaluations.
    QuickWatchDialog(QWidget *parent, const QString &fileName, unsigned lineNumber);

    // Shows and evaluates the expression; an empty text does nothing.
    void setExpression(const QString &text);

    QuickWatchVariableView *valueView() const { return m_valueView; }
    OmbrelLineEdit *expressionEdit() const { return m_expressionEdit; }

private Q_SLOTS:
    void updateExpression();

private:
    QuickWatchVariableView *m_valueView = nullptr;
    OmbrelLineEdit *m_expressionEdit = nullptr;
};
