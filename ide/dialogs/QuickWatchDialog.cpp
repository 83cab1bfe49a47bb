/*
 * Evaluates one expression in the debugger frame selected in the IDE and shows the result as a
 * tree under an entry field. Return in the field runs updateExpression, which trims the text for
 * setExpression; that updates field and view and calls refresh. The frame is fetched anew by each
 * refresh, while file and line stay those given to the constructor. A failed evaluation ends up as
 * a row of the tree, not as a message box.
 */
#include "ide/dialogs/QuickWatchDialog.h"

#include "expr/ParserException.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/VariableTrees.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QLabel>
#include <QVBoxLayout>

QuickWatchVariableView::QuickWatchVariableView(QWidget *parent, const QString &fileName, unsigned lineNumber)
    : WatchVariableView(parent), m_fileName(fileName), m_lineNumber(lineNumber)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void QuickWatchVariableView::refresh()
{
    WatchTree &tree = watches();
    // Cleared before the test for an empty expression, so that refreshing without one leaves an
    // empty view instead of old rows.
    tree.clear();
    if (m_expression.isEmpty())
        return;
    const Path file(m_fileName);
    const int line = int(m_lineNumber);
    Frame *frame = debugViewsHostInstance()->selectedFrame();
    // Shows a failure like a result, with the expression as the name and the message as the value.
    // The tree is notified last, once both fields are set.
    const auto errorRow = [&](const QString &text) {
        VariableNode *row = tree.createRow(VariableNode::Pending, file, line, m_expression, m_expression, text, 10);
        row->name = m_expression;
        row->valueText = text;
        tree.notifyChanged(row);
    };
    if (!frame || !tree.debugger()) {
        errorRow(QStringLiteral("(no context to evaluate expression)"));
    } else {
        ExpressionContext context;
        context.frame = frame;
        context.file = file;
        context.line = line;
        try {
            if (!tree.evaluateExpression(context, m_expression, m_expression))
                errorRow(QStringLiteral("(cannot evaluate '%1')").arg(m_expression));
        } catch (const ParserException &e) {
            // An evaluation that throws may have made rows already; clearing them leaves the error
            // row as the only one.
            tree.clear();
            errorRow(e.getCause());
        }
    }
    // Error rows pass through here as well. A root may have no view item, hence the inner test.
    if (!tree.roots().empty())
        if (VariableViewItem *item = itemOf(tree.roots().front().get()))
            item->setExpanded(true);
}

QuickWatchDialog::QuickWatchDialog(QWidget *parent, const QString &fileName, unsigned lineNumber)
    : OmbrelDialog(parent, nullptr, true, "Quick Watch Dialog", QSize(400, 300),
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Quick Watch"));
    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    auto *expressionLabel = new QLabel(QStringLiteral("&Expression:"), mainPart());
    m_expressionEdit = new OmbrelLineEdit(mainPart(), "quick-watch-expression-edit:flat");
    expressionLabel->setBuddy(m_expressionEdit);
    layout->addWidget(expressionLabel);
    layout->addWidget(m_expressionEdit);
    layout->addSpacing(5);
    auto *valueLabel = new QLabel(QStringLiteral("Current &value:"), mainPart());
    m_valueView = new QuickWatchVariableView(mainPart(), fileName, lineNumber);
    valueLabel->setBuddy(m_valueView);
    layout->addWidget(valueLabel);
    layout->addWidget(m_valueView, 1);
    layout->addSpacing(5);
    // Return belongs to the expression field: the button is not a default one.
    createButtonBar(Close | Escape | NoAutoDefault);
    connect(m_expressionEdit, &QLineEdit::returnPressed, this, &QuickWatchDialog::updateExpression);
}

void QuickWatchDialog::setExpression(const QString &text)
{
    // Leaves the last expression and its value on show: typing only blanks and pressing Return
    // trims to an empty text and ends here.
    if (text.isEmpty())
        return;
    m_expressionEdit->setText(text);
    // With the whole text selected, the next typed character starts a new expression.
    m_expressionEdit->selectAll();
    // Must come before refresh, which evaluates the stored expression and not the field's text.
    m_valueView->setExpression(text);
    m_valueView->refresh();
}

void QuickWatchDialog::updateExpression()
{
    setExpression(m_expressionEdit->text().trimmed());
}
