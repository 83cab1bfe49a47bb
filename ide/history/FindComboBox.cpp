/*
 * Joins an editable history combo box and a narrow arrow button, shown while the
 * regular-expression setting is on, into one widget. The static tables are appended to
 * m_shortcuts, makeShortcutMenu turns that list into menu items, and shortcutSelected inserts the
 * chosen text at the cursor. A menu item finds its entry by list position, so the list must not
 * change while a menu is open. The two subclasses tie the field to the text editor's find and
 * replace settings.
 */
#include "ide/history/FindComboBox.h"

#include "ide/explorer/gui/PropertyAcceptors.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

struct ShortcutRow
{
    const char *text;
    const char *insertion;
    int offset;
};

// Expression syntax of the search expressions (QTx::constructSearchRegularExpression).
const ShortcutRow findShortcuts[] = {
    {"Any Character", ".", 0},
    {"Digit Character", "\\d", 0},
    {"Non-digit Character", "\\D", 0},
    {"Word Character", "\\w", 0},
    {"Non-word Character", "\\W", 0},
    {"Whitespace Character", "\\s", 0},
    {"Non-whitespace Character", "\\S", 0},
    {"", "", 0},
    {"Character in Range", "[]", -1},
    {"Character Not in Range", "[^]", -1},
    {"Beginning of Line", "^", 0},
    {"End of Line", "$", 0},
    {"Word Boundry", "\\b", 0},
    {"Non-word Boundry", "\\B", 0},
    {"Positive Lookahead", "(?=)", -1},
    {"Negative Lookahead", "(?!)", -1},
    {"", "", 0},
    {"0 or 1 Matches", "?", 0},
    {"0 or More Matches", "*", 0},
    {"1 or More Matches", "+", 0},
    {"n Matches", "{}", -1},
    {"At Least n Matches", "{,}", -2},
    {"At Most n Matches", "{,}", -1},
    {"", "", 0},
    {"Capture Text", "()", -1},
};

// The back-references of the replace operations (QTx::expandSearchResults).
const ShortcutRow replaceShortcuts[] = {
    {"Entire Match", "\\0", 0},     {"Captured Text 1", "\\1", 0}, {"Captured Text 2", "\\2", 0},
    {"Captured Text 3", "\\3", 0},  {"Captured Text 4", "\\4", 0}, {"Captured Text 5", "\\5", 0},
    {"Captured Text 6", "\\6", 0},  {"Captured Text 7", "\\7", 0}, {"Captured Text 8", "\\8", 0},
    {"Captured Text 9", "\\9", 0},
};

} // namespace

FindComboBox::FindComboBox(EnvironmentPropertyValue *history, EnvironmentPropertyValue *regexp, QWidget *parent,
                           bool allowEmpty, const char *name)
    : QWidget(parent)
    , m_regexp(regexp)
{
    // Neither pointer may be null: the history is connected to below, and the regexp setting is
    // read before the constructor ends.
    Q_ASSERT_X(history && regexp, "FindComboBox", "both settings are needed");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_combo = new PropertyHistoryComboBox(history, this, allowEmpty, name);
    // The history is recorded by addCurrentToHistory only, never by Return.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(m_combo, 100);

    m_button = new QToolButton(this);
    if (name)
        m_button->setObjectName(QString::fromLatin1(name));
    m_button->setArrowType(Qt::RightArrow);
    m_button->setAutoRepeat(false);
    m_button->setAutoRaise(name && QByteArray(name).endsWith(":flat"));
    m_button->setFixedWidth(18);
    // A click on the button leaves the keyboard focus, and with it the visible cursor, in the text
    // field.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_button, 0);
    connect(m_button, &QToolButton::clicked, this, &FindComboBox::buttonClicked);

    setFocusProxy(m_combo);
    connect(m_combo, &QComboBox::editTextChanged, this, &FindComboBox::textChanged);
    // The combo box takes a changed history (a search recorded here or by a find dialog) into
    // its list and its field without a signal: what the field shows then is told here, after
    // the combo box's own handler (connected first) has reloaded it.
    connect(history, &EnvironmentPropertyValue::changed, this, [this] { emit textChanged(m_combo->currentText()); });
    connect(m_regexp, &EnvironmentPropertyValue::changed, this, &FindComboBox::regexpPropertyChanged);
    // The signal reports later changes only, so the button's first visibility is set by hand.
    regexpPropertyChanged();
}

FindComboBox::~FindComboBox() = default;

QString FindComboBox::currentText() const
{
    return m_combo->currentText();
}

void FindComboBox::setCurrentText(const QString &text)
{
    m_combo->setEditText(text);
}

QLineEdit *FindComboBox::lineEdit() const
{
    return m_combo->lineEdit();
}

void FindComboBox::setDescription(const QString &text)
{
    m_combo->setDescription(text);
}

void FindComboBox::addCurrentToHistory()
{
    m_combo->addCurrentToHistory();
}

// Appends to the list instead of replacing it: a second call would repeat the whole table in the
// menu.
void FindComboBox::addFindRegexpShortcuts()
{
    for (const ShortcutRow &r : findShortcuts)
        m_shortcuts.append(FindComboBoxShortcut(QString::fromLatin1(r.text), QString::fromLatin1(r.insertion), r.offset));
}

void FindComboBox::addReplaceRegexpShortcuts()
{
    for (const ShortcutRow &r : replaceShortcuts)
        m_shortcuts.append(FindComboBoxShortcut(QString::fromLatin1(r.text), QString::fromLatin1(r.insertion), r.offset));
}

void FindComboBox::regexpPropertyChanged()
{
    m_button->setVisible(m_regexp->toBool());
}

// The caller should delete the menu after use, as buttonClicked does; otherwise menus pile up as
// children until this widget goes.
OmbrelPopupMenu *FindComboBox::makeShortcutMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    int id = 0;
    for (const FindComboBoxShortcut &s : std::as_const(m_shortcuts)) {
        if (s.text.isEmpty()) {
            menu->addSeparator();
        } else {
            QAction *item = menu->insertItem(s.text, id);
            // The id is captured by value because the counter moves on; a reference would dangle
            // once this method returns.
            connect(item, &QAction::triggered, this, [this, id] { shortcutSelected(id); });
        }
        // Separators advance the id too, which keeps it equal to the list index. In the find table
        // seven entries and one separator come before "Character in Range", so its id is 8 and
        // m_shortcuts.at(8) is that entry.
        ++id;
    }
    return menu;
}

void FindComboBox::buttonClicked()
{
    OmbrelPopupMenu *menu = makeShortcutMenu();
    // Opens just right of the button and blocks until the menu closes, so the menu can be deleted
    // on the next line.
    menu->exec(m_button->mapToGlobal(QPoint(m_button->width() + 1, 1)));
    delete menu;
}

void FindComboBox::shortcutSelected(int id)
{
    if (id < 0 || id >= m_shortcuts.size())
        return;
    const FindComboBoxShortcut &s = m_shortcuts.at(id);
    QLineEdit *edit = m_combo->lineEdit();
    if (!edit)
        return;
    // QLineEdit::insert replaces selected text and leaves the cursor behind the insertion, which
    // is where the offset below counts from.
    edit->insert(s.insertion);
    // With the cursor at 4, inserting "{,}" moves it to 7. "At Least n Matches" (-2) then puts it
    // at 5, before the comma, and "At Most n Matches" (-1) at 6, after the comma.
    edit->setCursorPosition(edit->cursorPosition() + s.cursorOffset);
}

// The environment settings must exist before such a field is made, as the base initializer already
// reads them.
FindStringComboBox::FindStringComboBox(QWidget *parent, const char *name)
    : FindComboBox(environment->textEditorFindHistory, environment->textEditorFindUseRegExp, parent, false, name)
{
    setDescription(QStringLiteral("Find"));
    addFindRegexpShortcuts();
}

// Uses the same regular-expression setting as the find field, so the shortcut buttons of both
// appear and vanish together.
ReplaceStringComboBox::ReplaceStringComboBox(QWidget *parent, const char *name)
    : FindComboBox(environment->textEditorReplaceHistory, environment->textEditorFindUseRegExp, parent, true, name)
{
    setDescription(QStringLiteral("Replace"));
    addReplaceRegexpShortcuts();
}
