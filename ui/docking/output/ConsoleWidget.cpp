#include "ui/docking/output/ConsoleWidget.h"

#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

ConsoleWidget::ConsoleWidget(QWidget *parent, AutocompleteInterface *completer)
    : TextLogWidget(parent), m_completer(completer)
{
    setCursor(Qt::IBeamCursor);
    setPasteEnabled(true);
}

ConsoleWidget::~ConsoleWidget() = default;

// ---- The input line ---------------------------------------------------------------------------

void ConsoleWidget::updateInput(const QString &text, int pos)
{
    if (!m_inputActive)
        return;
    m_inputLine = text;
    m_cursorPos = pos;
    beginUpdate();
    // The prompt and the line hold no escape character (input drops control characters), so
    // the text lands on the line as it stands.
    setLastLineText(m_prompt + text);
    setCaret({lines() - 1, int(m_prompt.size()) + pos});
    ensureCaretVisible();
    endUpdate(0);
}

void ConsoleWidget::startInput()
{
    startInput(QString());
}

void ConsoleWidget::startInput(const QString &prompt)
{
    m_prompt = prompt;
    m_cursorPos = 0;
    m_inputActive = true;
    if (!buffer().lastLine().text.isEmpty())
        append(QStringLiteral("\n"));
    updateInput(QString(), 0);
}

void ConsoleWidget::setInputString(const QString &text)
{
    updateInput(text, int(text.size()));
}

void ConsoleWidget::lineStart()
{
    updateInput(m_inputLine, 0);
}

void ConsoleWidget::lineEnd()
{
    updateInput(m_inputLine, int(m_inputLine.size()));
}

void ConsoleWidget::del()
{
    if (m_cursorPos < m_inputLine.size())
        updateInput(QString(m_inputLine).remove(m_cursorPos, 1), m_cursorPos);
}

void ConsoleWidget::deleteBack()
{
    if (m_cursorPos > 0)
        updateInput(QString(m_inputLine).remove(m_cursorPos - 1, 1), m_cursorPos - 1);
}

void ConsoleWidget::overwriteToggle()
{
    m_overwriteMode = !m_overwriteMode;
    setCaretStyle(m_overwriteMode ? BlockCaret : UnderlineCaret);
}

void ConsoleWidget::enter()
{
    m_inputActive = false;
    if (m_freshLineOnPrompt)
        append(QStringLiteral("\n"));
    m_cursorPos = 0;
    const QString line = m_inputLine;
    if (!line.isEmpty() && (m_history.isEmpty() || m_history.constLast() != line))
        m_history.append(line);
    m_historyIndex = int(m_history.size());
    Q_EMIT inputReady(line);
}

void ConsoleWidget::inputCharacter(char c)
{
    // Signed on purpose: 128 and above count as control characters.
    const signed char code = static_cast<signed char>(c);
    if (code == '\r') {
        enter();
        return;
    }
    if (code < 32 || code == 127)
        return;
    if (!m_inputActive)
        return;
    QString line = m_inputLine;
    if (m_overwriteMode && m_cursorPos < line.size())
        line[m_cursorPos] = QLatin1Char(c);
    else
        line.insert(m_cursorPos, QLatin1Char(c));
    updateInput(line, m_cursorPos + 1);
}

void ConsoleWidget::input(const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toLatin1();
    beginUpdate();
    for (const char c : bytes) {
        // A carriage return ends the line; what follows it only lands on a new input line when
        // the owner has started one from its inputReady handler.
        if (c == '\r' && !m_inputActive)
            continue;
        inputCharacter(c);
    }
    endUpdate(0);
}

void ConsoleWidget::clear()
{
    TextLogWidget::clear();
    startInput(m_prompt);
}

// ---- Keys ------------------------------------------------------------------------------------

bool ConsoleWidget::event(QEvent *event)
{
    // Tab and Backtab are the console's (completion), never a focus move: QWidget would hand
    // them to focusNextPrevChild before keyPressEvent sees them, and the keys typed next would
    // land in another window.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            keyPressEvent(key);
            key->accept();
            return true;
        }
    }
    return TextLogWidget::event(event);
}

void ConsoleWidget::keyPressEvent(QKeyEvent *event)
{
    TextLogWidget::keyPressEvent(event);
    if (!m_inputActive)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        break;
    case Qt::Key_Tab:
        complete();
        break;
    case Qt::Key_Backspace:
        deleteBack();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enter();
        break;
    case Qt::Key_Insert:
        overwriteToggle();
        break;
    case Qt::Key_Delete:
        del();
        break;
    case Qt::Key_Home:
        lineStart();
        break;
    case Qt::Key_End:
        lineEnd();
        break;
    case Qt::Key_Left:
        if (m_cursorPos > 0)
            updateInput(m_inputLine, m_cursorPos - 1);
        break;
    case Qt::Key_Right:
        if (m_cursorPos < m_inputLine.size())
            updateInput(m_inputLine, m_cursorPos + 1);
        break;
    case Qt::Key_Up:
        if (m_historyIndex > 0) {
            --m_historyIndex;
            setInputString(m_history.at(m_historyIndex));
        }
        break;
    case Qt::Key_Down: {
        const int entries = int(m_history.size());
        if (m_historyIndex < entries - 1) {
            ++m_historyIndex;
            setInputString(m_history.at(m_historyIndex));
        } else if (m_historyIndex == entries - 1) {
            m_historyIndex = entries;
            setInputString(QString());
        }
        break;
    }
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    default: {
        // Control with a letter types nothing, whatever text the platform gives the event.
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            break;
        const QString text = event->text();
        if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 126)
            input(text);
        break;
    }
    }
    update();
}

// ---- History ---------------------------------------------------------------------------------

void ConsoleWidget::addHistoryMenu(OmbrelPopupMenu *menu)
{
    if (m_history.isEmpty())
        return;
    auto *submenu = new OmbrelPopupMenu(menu);
    for (int i = int(m_history.size()) - 1; i >= 0; --i) {
        QAction *item = submenu->insertItem(m_history.at(i), i);
        connect(item, &QAction::triggered, this, [this, i] { historySelected(i); });
    }
    submenu->setTitle(QStringLiteral("History"));
    menu->addMenu(submenu);
}

void ConsoleWidget::historySelected(int index)
{
    if (index < 0 || index >= m_history.size())
        return;
    m_historyIndex = index;
    setInputString(m_history.at(index));
}

// ---- Completion ------------------------------------------------------------------------------

QString ConsoleWidget::replaceWord(const QString &text) const
{
    return m_inputLine.left(m_wordStart + 1) + text;
}

void ConsoleWidget::complete()
{
    if (!m_completer)
        return;
    const QString left = m_inputLine.left(m_cursorPos);
    m_wordStart = -1;
    for (int i = int(left.size()) - 1; i >= 0; --i) {
        if (left.at(i).isSpace()) {
            m_wordStart = i;
            break;
        }
    }
    const QString word = left.mid(m_wordStart + 1);
    const QStringList candidates = m_completer->match(word);
    if (candidates.isEmpty())
        return;
    const QString &first = candidates.first();
    qsizetype common = first.size();
    for (qsizetype c = 1; c < candidates.size(); ++c) {
        const QString &other = candidates.at(c);
        qsizetype n = 0;
        while (n < common && n < other.size() && first.at(n).toUpper() == other.at(n).toUpper())
            ++n;
        common = n;
    }
    if (common == word.size() && candidates.size() >= 2) {
        showCompletionList(candidates);
        return;
    }
    QString line = replaceWord(first.left(common));
    if (candidates.size() == 1)
        line += QLatin1Char(' ');
    setInputString(line);
}

void ConsoleWidget::showCompletionList(const QStringList &candidates)
{
    // A pop-up window sized to its entries (the list's own pop-up mode would take the console's width).
    auto *list = new OmbrelListBox(false, this, nullptr, Qt::Popup);
    m_completionList = list;
    m_pointerInList = false;
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    list->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    list->setFrameStyle(QFrame::Box | QFrame::Plain);
    list->setLineWidth(1);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->addItems(candidates);
    // As tall as its entries, at most ten rows (the rest scroll), as wide as the widest.
    const int frame = 2 * list->frameWidth();
    const int rows = std::min(int(candidates.size()), 10);
    const int scrollBar = candidates.size() > rows ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->resize(std::max(list->sizeHintForColumn(0) + frame + scrollBar + 4, 60), rows * list->sizeHintForRow(0) + frame);
    list->move(mapToGlobal(caretPoint()));
    list->setCurrentRow(0);
    list->show();
    list->setFocus();
    // The list reports a choice by a double click or Return.
    connect(list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { completionSelected(item->text()); });
}

void ConsoleWidget::completionSelected(const QString &text)
{
    popDownListBox();
    setInputString(replaceWord(text) + QLatin1Char(' '));
}

void ConsoleWidget::popDownListBox()
{
    if (!m_completionList)
        return;
    m_completionList->removeEventFilter(this);
    m_completionList->viewport()->removeEventFilter(this);
    m_completionList->hide();
}

bool ConsoleWidget::eventFilter(QObject *watched, QEvent *event)
{
    OmbrelListBox *list = m_completionList;
    if (!list || (watched != list && watched != list->viewport()))
        return TextLogWidget::eventFilter(watched, event);
    auto insideList = [list](const QMouseEvent *mouse) {
        return list->rect().contains(list->mapFromGlobal(mouse->globalPosition().toPoint()));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!insideList(static_cast<QMouseEvent *>(event))) {
            popDownListBox();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (insideList(mouse)) {
            QMouseEvent doubleClick(QEvent::MouseButtonDblClick, mouse->position(), mouse->globalPosition(),
                                    mouse->button(), mouse->buttons(), mouse->modifiers());
            QApplication::sendEvent(watched, &doubleClick);
            return true;
        }
        if (m_pointerInList)
            popDownListBox();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pointerInList) {
            if (insideList(mouse))
                m_pointerInList = true;
        } else if (mouse->buttons() == Qt::NoButton
                   && list->style()->styleHint(QStyle::SH_ComboBox_ListMouseTracking, nullptr, list)
                   && QApplication::widgetAt(mouse->globalPosition().toPoint()) == list->viewport()) {
            QMouseEvent move(QEvent::MouseMove, mouse->position(), mouse->globalPosition(), Qt::LeftButton,
                             Qt::LeftButton, mouse->modifiers());
            QApplication::sendEvent(watched, &move);
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape
            || ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && (key->modifiers() & Qt::AltModifier))) {
            popDownListBox();
            return true;
        }
        break;
    }
    case QEvent::Hide:
        if (watched == list)
            popDownListBox();
        break;
    default:
        break;
    }
    return TextLogWidget::eventFilter(watched, event);
}
