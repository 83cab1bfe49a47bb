/*
 * Searches the editor while the user types, starting from an anchor position, m_start, and shows
 * the result as "number of count". A text change puts the caret back at the anchor, counts the
 * matches and calls find; step first moves the anchor past the current match and then takes the
 * same path. m_countedText names the text that m_matchCount belongs to, so one text is not counted
 * twice in a row. Keys reach eventFilter before the field, and those it passes on or the field
 * ignores end in keyPressEvent; m_stepped and m_altState carry state between the handlers.
 */
#include "ide/langs/gui/CodeEditFindIncrementalDialog.h"

#include "ide/editor/CodeEdit.h"
#include "foundation/FindParameters.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The bar searches as the Search menu's options say (regular expression, whole word, match
// case; with none of them the plain text, ignoring case), wrapping at the ends.
FindParameters barOptions(bool backward)
{
    FindParameters settings;
    if (environment)
        environment->getFindSettings(settings);
    // A fresh record takes over just the three option flags, so a direction or other flag in the
    // settings cannot reach the bar. With match case set, a backward search gets MatchCase | Wrap
    // | Backward.
    FindParameters p;
    p.flags = (settings.flags & (FindParameters::RegularExpression | FindParameters::WholeWord | FindParameters::MatchCase))
              | FindParameters::Wrap | (backward ? FindParameters::Backward : 0);
    return p;
}

bool plainSearch(const FindParameters &options)
{
    // Wrap and Backward do not count as options here: they change where a search goes, not what
    // matches.
    return !(options.flags & (FindParameters::RegularExpression | FindParameters::WholeWord | FindParameters::MatchCase));
}

// A regular expression that does not compile, as typed so far ("functio(").
bool invalidExpression(const QString &text, const FindParameters &options)
{
    // An empty text is not reported as invalid; the callers treat it as no search at all.
    return options.has(FindParameters::RegularExpression) && !text.isEmpty()
           && !QTx::constructSearchRegularExpression(text, options).isValid();
}

constexpr int RedBadge = 0xF01;

} // namespace

CodeEditFindIncrementalDialog::CodeEditFindIncrementalDialog(CodeEdit *edit, QWidget *parent, const char *name,
                                                             Qt::WindowFlags flags)
    : OmbrelFrame(parent, name, flags), m_edit(edit)
{
    setFrameStyle(QFrame::NoFrame);
    // The editor is used at once and without a test throughout, so it must not be null and must
    // outlive the bar's use of it.
    m_start = m_edit->caret();
    m_searchBox = new SearchBox(this, "incremental-find", SearchBox::CloseButton);
    m_searchBox->setDescription(QStringLiteral("Find"));
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setShowDescriptionWithFocus(true);
    m_lineEdit->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_searchBox);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &CodeEditFindIncrementalDialog::textChanged);
    connect(m_searchBox, &SearchBox::closeClicked, this, &QWidget::close);
    setFocusProxy(m_lineEdit);
}

int CodeEditFindIncrementalDialog::count(const QString &text) const
{
    // The direction does not change how many matches there are, so the forward options serve both
    // ways.
    const FindParameters options = barOptions(false);
    return plainSearch(options) ? m_edit->countMatches(text) : m_edit->countMatches(text, options);
}

// Must choose between the two overloads exactly as count does; otherwise the two halves of "3 of
// 7" would follow different matching rules.
int CodeEditFindIncrementalDialog::number(const QString &text) const
{
    const FindParameters options = barOptions(false);
    return plainSearch(options) ? m_edit->matchNumber(text) : m_edit->matchNumber(text, options);
}

void CodeEditFindIncrementalDialog::showNoMatch(const QString &text)
{
    // An unfinished pattern also counts no matches, so the two cases are told apart here for the
    // user.
    if (invalidExpression(text, barOptions(false)))
        m_lineEdit->setStatus(QStringLiteral("Invalid expression"), OmbrelLinearGradient(RedBadge));
    else
        m_lineEdit->setStatus(QStringLiteral("No match"), OmbrelLinearGradient(RedBadge));
}

void CodeEditFindIncrementalDialog::setStatus(int number)
{
    m_lineEdit->setStatus(QStringLiteral("%1 of %2").arg(number).arg(m_matchCount));
}

void CodeEditFindIncrementalDialog::setFindString(const QString &text)
{
    {
        // With signals blocked, textChanged does not run: presetting the text must neither move
        // the caret nor start a search.
        const QSignalBlocker block(m_lineEdit);
        m_lineEdit->setText(text);
    }
    // The preset text is selected so that typing replaces it.
    m_lineEdit->selectAll();
    m_matchCount = text.isEmpty() ? 0 : count(text);
    m_countedText = text;
    const FindParameters options = barOptions(false);
    // The expression is set on CodeEditCore and not on this editor object, so the editor needs the
    // update that follows to show it.
    CodeEditCore::setHighlightFindExpression(QTx::constructSearchRegularExpression(text, options));
    m_edit->update();
    if (text.isEmpty() || m_matchCount == 0) {
        if (text.isEmpty())
            m_lineEdit->setStatus(QString());
        else if (invalidExpression(text, options))
            showNoMatch(text);
        else
            m_lineEdit->setStatus(QStringLiteral("0 of 0"));
        CodeEditCore::setHighlightFindExpression(QRegularExpression());
        m_edit->update();
        return;
    }
    setStatus(number(text));
}

void CodeEditFindIncrementalDialog::textChanged()
{
    // Each edit of the text searches again from the anchor. Without this, typing "fo" and then
    // "foo" would go on from wherever the shorter text had led the caret.
    m_edit->deselect();
    m_edit->setCaret(m_start, false);
    const QString text = m_lineEdit->text();
    // Recording the text with its count here keeps find from counting it a second time.
    m_matchCount = count(text);
    m_countedText = text;
    find(text, false);
}

void CodeEditFindIncrementalDialog::find(const QString &text, bool backward)
{
    // Clearing the field undoes the search's effect: no status, no selection, and the caret back
    // at the anchor.
    if (text.isEmpty()) {
        m_lineEdit->setStatus(QString());
        m_edit->deselect();
        m_edit->caretOff();
        m_edit->setCaret(m_start, false);
        m_edit->caretOn();
        return;
    }
    // The count of this text, made once: the keystroke that changed it has just counted it.
    if (text != m_countedText) {
        m_matchCount = count(text);
        m_countedText = text;
    }
    const bool any = m_matchCount > 0;
    m_edit->beginUpdate(false);
    // With a count of 0 the search is not even started, and the caret returns to the anchor below.
    const bool found = any && m_edit->find(m_start, text, barOptions(backward));
    m_edit->endUpdate();
    m_edit->caretOff();
    if (!found) {
        m_edit->setCaret(m_start, false);
        m_edit->caretOn();
    }
    if (!any) {
        showNoMatch(text);
        CodeEditCore::setHighlightFindExpression(QRegularExpression());
        m_edit->update();
        return;
    }
    setStatus(number(text));
}

void CodeEditFindIncrementalDialog::findNext()
{
    // Searches from the anchor as it stands; it is step that moves the anchor before searching.
    find(m_lineEdit->text(), false);
}

void CodeEditFindIncrementalDialog::findPrev()
{
    find(m_lineEdit->text(), true);
}

void CodeEditFindIncrementalDialog::addToHistory()
{
    if (environment && environment->textEditorFindHistory)
        EnvironmentSettings::addToHistoryStringList(environment->textEditorFindHistory, m_lineEdit->text(), false);
    // An empty field leaves the editor's last search text in place.
    if (!m_lineEdit->text().isEmpty())
        CodeEditCore::findSettings().findText = m_lineEdit->text();
}

void CodeEditFindIncrementalDialog::step(bool backward)
{
    // Set even when nothing matches, because it records that the user has pressed a step key,
    // which changes what the arrow keys do.
    m_stepped = true;
    if (m_matchCount <= 0)
        return;
    // The next search starts one column from the current match's start, not from its end: for a
    // match at column 4, forward begins at 5 and backward at 3. Overlapping matches are therefore
    // reachable, as with "aa" in "aaa".
    CodeBufferPosition p = m_edit->selecting() ? m_edit->selection().first : m_edit->caret();
    p.column += backward ? -1 : 1;
    if (p.column < 0) {
        // One before the start of a line is the end of the line above (the first line wraps).
        if (p.line > 0) {
            --p.line;
            // The size itself is the position behind the last character: 12 for a line of 12
            // characters.
            p.column = int(m_edit->buffer().text(p.line).size());
        } else {
            p.column = 0;
        }
    }
    m_start = p;
    if (!backward)
        m_edit->setCaret(m_start, false);
    addToHistory();
    find(m_lineEdit->text(), backward);
}

bool CodeEditFindIncrementalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt) {
        // The line edit keeps key releases to itself: Alt's is taken here.
        keyReleaseEvent(static_cast<QKeyEvent *>(event));
        return false;
    }
    if (watched != m_lineEdit || event->type() != QEvent::KeyPress)
        return OmbrelFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Another key pressed while Alt is down makes it a shortcut, so state 2 stops the later
    // release of Alt from closing the bar.
    if ((key->modifiers() & Qt::AltModifier) && key->key() != Qt::Key_Alt)
        m_altState = 2;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The step keys, before focus handling can take them away from the bar.
        keyPressEvent(key);
        return true;
    case Qt::Key_Escape:
        addToHistory();
        close();
        return false;
    case Qt::Key_F:
        if (key->modifiers() == Qt::ControlModifier) {
            key->accept();
            // The editor pointer is copied first, so no member of the bar is read after it has
            // closed.
            CodeEdit *edit = m_edit;
            close();
            edit->findDialog();
            return true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Before a step, Left and Right move the cursor in the typed text; after one they mean
        // leaving the bar at the match.
        if (m_stepped) {
            addToHistory();
            close();
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        addToHistory();
        close();
        return false;
    default:
        break;
    }
    return false;
}

void CodeEditFindIncrementalDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad flag is dropped so that the equality tests below see just the real modifier keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Tab || (key == Qt::Key_F3 && mods == Qt::NoModifier)
        || (key == Qt::Key_G && mods == Qt::ControlModifier)) {
        event->accept();
        step(false);
        return;
    }
    // Qt delivers Shift+Tab as Key_Backtab, so no modifier needs testing for it.
    if (key == Qt::Key_Backtab || (key == Qt::Key_F3 && mods == Qt::ShiftModifier)) {
        event->accept();
        step(true);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_stepped) {
            addToHistory();
            event->accept();
            close();
            return;
        }
        OmbrelFrame::keyPressEvent(event);
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        addToHistory();
        event->accept();
        close();
        return;
    case Qt::Key_Alt:
        m_altState = 1;
        return;
    default:
        // Any other key that arrives here ends the stepping state, and Left and Right edit the
        // text again.
        m_stepped = false;
        OmbrelFrame::keyPressEvent(event);
    }
}

void CodeEditFindIncrementalDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt) {
        // Read before the reset: 1 means Alt went down and nothing else followed, so pressing and
        // releasing Alt by itself closes the bar. Alt with a letter has left 2 here and the bar
        // stays.
        const bool alone = m_altState == 1;
        m_altState = 0;
        if (alone) {
            addToHistory();
            close();
        }
        return;
    }
    OmbrelFrame::keyReleaseEvent(event);
}
