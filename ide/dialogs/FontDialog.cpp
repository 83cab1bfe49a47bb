/*
 * Lets the user choose a font through three linked lists, where a choice in one refills or
 * reselects the next: family leads to styles, style leads to sizes, and the chain ends in
 * updateSample(), which redraws the sample and emits fontHighlighted. The current choice is kept
 * in FontDialogPrivate, and selectedFont() builds the font from it, the size field and the effect
 * boxes. Code that fills or selects in a list blocks its signals where the next step is called
 * directly, so that a step does not depend on whether the row really changed.
 */
#include "ide/dialogs/FontDialog.h"

#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// The widgets belong to their Qt parents; these are plain pointers to them, and the struct deletes
// none.
struct FontDialogPrivate
{
    QLabel *familyLabel = nullptr, *styleLabel = nullptr, *sizeLabel = nullptr;
    OmbrelLineEdit *familyEdit = nullptr, *styleEdit = nullptr, *sizeEdit = nullptr;
    QListWidget *familyList = nullptr, *styleList = nullptr, *sizeList = nullptr;
    QGroupBox *effects = nullptr;
    QCheckBox *strikeout = nullptr, *underline = nullptr;
    QGroupBox *sampleGroup = nullptr;
    OmbrelLineEdit *sampleEdit = nullptr;
    QLabel *scriptLabel = nullptr;
    OmbrelComboBox *scriptCombo = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;
    // The current choice, which can differ from the selected rows: a typed size need not be in the
    // list.
    QString family, style;
    // Zero until a size is chosen; styleHighlighted() then takes one from the list.
    int size = 0;
    int script = 0;
    // In the same order as the rows of familyList, so a row number is also an index here.
    QStringList familyNames;
    QStringList scriptNames;
    // Writing system numbers, parallel to scriptNames: entry i belongs to row i of the combo box.
    QList<int> scripts;
    bool fixedPitchOnly = false;
};

namespace {

// Selects the row whose text is the given one; false when there is none.
bool selectText(QListWidget *list, const QString &text)
{
    // MatchFixedString alone ignores case, so the second flag is needed for an exact match.
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return false;
    list->setCurrentItem(found.first());
    return true;
}

// The platform style decides whether text is selected along with a list choice.
bool selectAssociated(QWidget *w)
{
    return w->style()->styleHint(QStyle::SH_FontDialog_SelectAssociatedText, nullptr, w);
}

// Selects the text only in the field the user is working in, so that further typing replaces it.
void selectIfFocused(QLineEdit *edit)
{
    if (edit->hasFocus() && selectAssociated(edit))
        edit->selectAll();
}

} // namespace

FontDialog::FontDialog(bool fixedPitchOnly, QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : OmbrelDialog(parent, name ? name : "Font Dialog", modal, "Font Dialog", QSize(-1, -1), flags),
      m_d(std::make_unique<FontDialogPrivate>())
{
    FontDialogPrivate &d = *m_d;
    d.fixedPitchOnly = fixedPitchOnly;
    auto *grid = new QGridLayout(mainPart());
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(6);

    // Builds one column of label, field and list, and stores the three widgets through the
    // reference parameters. The label's buddy is the field, so its shortcut leads there and not to
    // the list.
    auto column = [&](int col, const QString &label, const char *editName, const char *listName, QLabel *&l,
                      OmbrelLineEdit *&e, QListWidget *&list) {
        l = new QLabel(label, mainPart());
        e = new OmbrelLineEdit(mainPart(), editName);
        list = new QListWidget(mainPart());
        list->setObjectName(QString::fromLatin1(listName));
        l->setBuddy(e);
        grid->addWidget(l, 0, col);
        grid->addWidget(e, 1, col);
        grid->addWidget(list, 2, col);
        e->installEventFilter(this);
        // A scroll area receives its mouse presses on the viewport, so eventFilter() has to watch
        // that as well as the list itself.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    };
    column(0, QStringLiteral("&Font"), "font-dialog-family-line-edit:flat", "font-dialog-family-list-box:flat",
           d.familyLabel, d.familyEdit, d.familyList);
    column(1, QStringLiteral("Font st&yle"), "font-dialog-style-line-edit:flat", "font-dialog-style-list-box:flat",
           d.styleLabel, d.styleEdit, d.styleList);
    column(2, QStringLiteral("&Size"), "font-dialog-size-line-edit:flat", "font-dialog-size-list-box:flat",
           d.sizeLabel, d.sizeEdit, d.sizeList);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);

    d.effects = new QGroupBox(QStringLiteral("Effects"), mainPart());
    auto *effectsLayout = new QVBoxLayout(d.effects);
    d.strikeout = new QCheckBox(QStringLiteral("Stri&keout"), d.effects);
    d.underline = new QCheckBox(QStringLiteral("&Underline"), d.effects);
    effectsLayout->addWidget(d.strikeout);
    effectsLayout->addWidget(d.underline);
    grid->addWidget(d.effects, 3, 0);

    d.sampleGroup = new QGroupBox(QStringLiteral("Sample"), mainPart());
    auto *sampleLayout = new QVBoxLayout(d.sampleGroup);
    d.sampleEdit = new OmbrelLineEdit(QStringLiteral("AaBbYyZz"), d.sampleGroup, "r/w sample text");
    d.sampleEdit->setAlignment(Qt::AlignCenter);
    d.sampleEdit->setMinimumHeight(50);
    sampleLayout->addWidget(d.sampleEdit);
    grid->addWidget(d.sampleGroup, 3, 1, 1, 2);

    auto *scriptRow = new QHBoxLayout;
    d.scriptLabel = new QLabel(QStringLiteral("Scr&ipt"), mainPart());
    d.scriptLabel->setObjectName(QStringLiteral("encoding label"));
    d.scriptCombo = new OmbrelComboBox(false, mainPart(), "font-dialog-encoding-combo:flat");
    d.scriptLabel->setBuddy(d.scriptCombo);
    scriptRow->addWidget(d.scriptLabel);
    scriptRow->addWidget(d.scriptCombo, 1);
    grid->addLayout(scriptRow, 4, 0, 1, 3);

    auto *buttons = new QHBoxLayout(buttonPart(true));
    buttons->setContentsMargins(10, 6, 10, 6);
    buttons->addStretch(1);
    d.ok = new QPushButton(modal ? QStringLiteral("OK") : QStringLiteral("Apply"), buttonPart());
    d.ok->setObjectName(QStringLiteral("accept font selection"));
    d.ok->setDefault(true);
    d.cancel = new QPushButton(modal ? QStringLiteral("Cancel") : QStringLiteral("Close"), buttonPart());
    d.cancel->setObjectName(QStringLiteral("cancel/close"));
    d.ok->setFixedWidth(80);
    d.cancel->setFixedWidth(80);
    buttons->addWidget(d.ok);
    buttons->addWidget(d.cancel);
    // Slots run in the order they were connected, so fontSelected goes out before accept() ends
    // the dialog.
    connect(d.ok, &QPushButton::clicked, this, &FontDialog::emitSelectedFont);
    connect(d.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(d.cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(d.familyList, &QListWidget::currentTextChanged, this,
            qOverload<const QString &>(&FontDialog::familyHighlighted));
    connect(d.styleList, &QListWidget::currentTextChanged, this, &FontDialog::styleHighlighted);
    connect(d.sizeList, &QListWidget::currentTextChanged, this, &FontDialog::sizeHighlighted);
    connect(d.sizeEdit, &QLineEdit::textChanged, this, &FontDialog::sizeChanged);
    connect(d.scriptCombo, qOverload<int>(&QComboBox::activated), this, qOverload<int>(&FontDialog::scriptHighlighted));
    connect(d.strikeout, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(d.underline, &QCheckBox::toggled, this, &FontDialog::updateSample);

    // Filled after the connections are made, so that setCurrentRow(0) runs familyHighlighted() and
    // fills styles, sizes and sample. The scripts have to come before that, because
    // familyHighlighted() goes through the script combo box when it has entries.
    updateFamilies();
    updateScripts();
    if (d.familyList->count() > 0)
        d.familyList->setCurrentRow(0);
}

FontDialog::~FontDialog() = default;

QListWidget *FontDialog::familyListBox() const { return m_d->familyList; }
QListWidget *FontDialog::styleListBox() const { return m_d->styleList; }
QListWidget *FontDialog::sizeListBox() const { return m_d->sizeList; }
QComboBox *FontDialog::scriptCombo() const { return m_d->scriptCombo; }
QStringList FontDialog::familyNames() const { return m_d->familyNames; }

QFont FontDialog::getFont(bool *ok, const QFont &initial, bool fixedPitchOnly, QWidget *parent, const char *name)
{
    return getFont(ok, &initial, fixedPitchOnly, parent, name);
}

QFont FontDialog::getFont(bool *ok, bool fixedPitchOnly, QWidget *parent, const char *name)
{
    return getFont(ok, nullptr, fixedPitchOnly, parent, name);
}

// Both public forms end here; a null initial font stands for the application font. After a cancel
// the starting font is returned unchanged, so a caller who must tell the two cases apart needs ok,
// which may be null.
QFont FontDialog::getFont(bool *ok, const QFont *initial, bool fixedPitchOnly, QWidget *parent, const char *name)
{
    QFont result = initial ? *initial : QApplication::font();
    auto dialog = std::make_unique<FontDialog>(fixedPitchOnly, parent, name, true);
    dialog->setSelectedFont(result);
    dialog->setWindowTitle(QStringLiteral("Select Font"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted)
        result = dialog->selectedFont();
    if (ok)
        *ok = accepted;
    return result;
}

bool FontDialog::isFixedPitchFamily(const QString &family)
{
    return QFontInfo(QFont(family)).fixedPitch();
}

// Splits a name into foundry and family and sets both outputs in each case. "Name [Maker]" gives
// family "Name" and foundry "Maker"; "maker-name" gives foundry "maker" and family "name". Other
// names are taken whole as the family, with an empty foundry.
void FontDialog::parseFontName(const QString &name, QString &foundry, QString &family)
{
    const int bracket = name.indexOf(QLatin1Char('['));
    if (bracket >= 0) {
        family = name.left(bracket).trimmed();
        foundry = name.mid(bracket + 1);
        // A missing closing bracket is accepted: nothing is cut off then.
        foundry.chop(foundry.endsWith(QLatin1Char(']')) ? 1 : 0);
        foundry = foundry.trimmed();
        return;
    }
    const int dash = name.indexOf(QLatin1Char('-'));
    // The dash must have text on both sides, so neither part comes out empty. A name with a space,
    // such as "Semi-Wide Sans", is not split.
    if (dash > 0 && dash < name.size() - 1 && !name.contains(QLatin1Char(' ')) ) {
        foundry = name.left(dash);
        family = name.mid(dash + 1);
        return;
    }
    foundry.clear();
    family = name;
}

void FontDialog::updateFamilies()
{
    FontDialogPrivate &d = *m_d;
    d.familyNames.clear();
    for (const QString &family : QFontDatabase::families()) {
        if (d.fixedPitchOnly && !isFixedPitchFamily(family))
            continue;
        d.familyNames.append(family);
    }
    // Keeps the refill from running familyHighlighted(); the callers choose a row afterwards.
    const QSignalBlocker block(d.familyList);
    d.familyList->clear();
    d.familyList->addItems(d.familyNames);
}

// Refills the list for the current family but selects nothing and leaves d.style alone, so callers
// can look for the old style again.
void FontDialog::updateStyles()
{
    FontDialogPrivate &d = *m_d;
    const QSignalBlocker block(d.styleList);
    d.styleList->clear();
    d.styleList->addItems(QFontDatabase::styles(d.family));
}

void FontDialog::updateSizes()
{
    FontDialogPrivate &d = *m_d;
    const QSignalBlocker block(d.sizeList);
    d.sizeList->clear();
    QList<int> sizes = QFontDatabase::pointSizes(d.family, d.style);
    // The standard sizes stand in when the database lists none for this family and style, so there
    // is still something to pick.
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    for (int s : std::as_const(sizes))
        d.sizeList->addItem(QString::number(s));
}

void FontDialog::updateScripts()
{
    FontDialogPrivate &d = *m_d;
    d.scriptNames.clear();
    d.scripts.clear();
    for (int ws = 0; ws < QFontDatabase::WritingSystemsCount; ++ws) {
        const QString name = QFontDatabase::writingSystemName(QFontDatabase::WritingSystem(ws));
        // Systems without a name are skipped, so a row in the combo box need not equal the
        // system's number; that is why the number is stored as well.
        if (name.isEmpty())
            continue;
        d.scriptNames.append(name);
        d.scripts.append(ws);
    }
    d.scriptCombo->clear();
    d.scriptCombo->addItems(d.scriptNames);
}

void FontDialog::familyHighlighted(const QString &family)
{
    FontDialogPrivate &d = *m_d;
    if (family.isEmpty())
        return;
    d.familyEdit->setText(family);
    selectIfFocused(d.familyEdit);
    d.family = family;
    // scriptHighlighted() refills the styles for the new family itself, so updateStyles() is
    // called directly only when there are no scripts. With no script chosen yet, the first one is
    // used.
    if (d.scriptCombo->count() > 0)
        scriptHighlighted(d.scriptCombo->currentIndex() < 0 ? 0 : d.scriptCombo->currentIndex());
    else
        updateStyles();
    // Keeps the style (or takes the first) and fills the sizes for the new family.
    QListWidget *styles = d.styleList;
    if (!selectText(styles, d.style) && styles->count() > 0)
        styles->setCurrentRow(0);
    // Called directly because the signal may not come: if the old style exists in the new family,
    // its row is already current, and the sizes would stay those of the previous family.
    styleHighlighted(styles->currentItem() ? styles->currentItem()->text() : QString());
}

void FontDialog::familyHighlighted(int index)
{
    if (index >= 0 && index < m_d->familyNames.size())
        familyHighlighted(m_d->familyNames[index]);
}

void FontDialog::scriptHighlighted(const QString &script)
{
    // An unknown name gives index -1, which the other overload ignores.
    scriptHighlighted(int(m_d->scriptNames.indexOf(script)));
}

void FontDialog::scriptHighlighted(int index)
{
    FontDialogPrivate &d = *m_d;
    if (index < 0 || index >= d.scripts.size())
        return;
    d.script = d.scripts[index];
    const QString previous = d.style;
    updateStyles();
    {
        // Finding the old style again is not a new choice, so styleHighlighted() is kept from
        // running here; familyHighlighted() calls it itself when the family changed.
        const QSignalBlocker block(d.styleList);
        selectText(d.styleList, previous);
    }
    // Replaces whatever was typed in the sample field with text in the chosen script.
    d.sampleEdit->setText(QFontDatabase::writingSystemSample(QFontDatabase::WritingSystem(d.script)));
}

void FontDialog::styleHighlighted(const QString &style)
{
    FontDialogPrivate &d = *m_d;
    d.styleEdit->setText(style);
    selectIfFocused(d.styleEdit);
    d.style = style;
    // A smoothly scalable font can take any size, so its list is kept once filled. Other fonts get
    // the sizes that belong to the new family and style.
    if (!QFontDatabase::isSmoothlyScalable(d.family, d.style) || d.sizeList->count() == 0) {
        updateSizes();
        int pick = -1;
        // Looks for the first size that is not below the current one. With 8, 10, 12 and 14
        // listed, a size of 11 picks 12; a size of 20 finds none and takes the last row, 14.
        for (int i = 0; i < d.sizeList->count(); ++i) {
            if (d.sizeList->item(i)->text().toInt() >= d.size) {
                pick = i;
                break;
            }
        }
        if (pick < 0)
            pick = d.sizeList->count() - 1;
        if (pick >= 0) {
            const QSignalBlocker block(d.sizeList);
            d.sizeList->setCurrentRow(pick);
            // The row is merely marked when a size is already set, so 11 stays the chosen size
            // although 12 is selected. Only a dialog without a size adopts the one from the list.
            if (d.size <= 0)
                sizeHighlighted(d.sizeList->item(pick)->text());
        }
    }
    updateSample();
}

void FontDialog::sizeHighlighted(const QString &size)
{
    FontDialogPrivate &d = *m_d;
    if (size.isEmpty())
        return;
    {
        // Without the blocker sizeChanged() would update the sample too, and one choice would emit
        // fontHighlighted twice.
        const QSignalBlocker block(d.sizeEdit);
        d.sizeEdit->setText(size);
    }
    selectIfFocused(d.sizeEdit);
    d.size = size.toInt();
    updateSample();
}

void FontDialog::sizeChanged(const QString &text)
{
    FontDialogPrivate &d = *m_d;
    bool ok = false;
    const int size = text.toInt(&ok, 10);
    // Text that is not a positive number leaves the last size in force, so clearing the field does
    // not disturb the sample. Typing "12" goes through 1 first, and the sample follows each step.
    // The list keeps its row.
    if (!ok || size <= 0 || size == d.size)
        return;
    d.size = size;
    updateSample();
}

QFont FontDialog::selectedFont() const
{
    const FontDialogPrivate &d = *m_d;
    bool ok = false;
    // The field comes first, then the last accepted size, then the application font's: an empty
    // field with d.size at 12 gives 12.
    int size = d.sizeEdit->text().toInt(&ok, 10);
    if (!ok || size <= 0)
        size = d.size > 0 ? d.size : QApplication::font().pointSize();
    QFont font = QFontDatabase::font(d.family, d.style, size);
    font.setStrikeOut(d.strikeout->isChecked());
    font.setUnderline(d.underline->isChecked());
    return font;
}

// Finds the family, takes over size, style and effects, and updates the sample at the end. If no
// family can be matched, the lists stay as they were and the style is looked for among those
// present.
void FontDialog::setSelectedFont(const QFont &font)
{
    FontDialogPrivate &d = *m_d;
    QString wantFoundry, wantFamily;
    parseFontName(font.family(), wantFoundry, wantFamily);
    int row = -1;
    for (int i = 0; i < d.familyNames.size() && row < 0; ++i) {
        QString foundry, family;
        parseFontName(d.familyNames[i], foundry, family);
        // Case is ignored, and the foundry counts only if the wanted name has one. The loop ends
        // at the first match.
        if (family.toLower() == wantFamily.toLower() &&
            (wantFoundry.isEmpty() || foundry.toLower() == wantFoundry.toLower()))
            row = i;
    }
    if (row < 0) {
        // The family the toolkit would draw the font with, then its last resort.
        for (const QString &fallback : QStringList{QFontInfo(font).family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), font.defaultFamily()}) {
            row = int(d.familyNames.indexOf(fallback));
            if (row >= 0)
                break;
        }
    }
    // Size and style have to be set before familyHighlighted() runs, since it uses them to choose
    // the rows for the new family.
    d.size = QFontInfo(font).pointSize();
    // The style by the name the font database lists ("Regular"), else by its description.
    d.style = QFontInfo(font).styleName();
    if (d.style.isEmpty())
        d.style = QFontDatabase::styleString(font);
    if (row >= 0) {
        // Selecting a row that is already current sends no signal, so the signal is blocked and
        // the step is called directly, once in either case.
        const QSignalBlocker block(d.familyList);
        d.familyList->setCurrentRow(row);
        familyHighlighted(d.familyNames[row]);
    }
    if (!selectText(d.styleList, d.style) && d.styleList->count() > 0)
        d.styleList->setCurrentRow(0);
    styleHighlighted(d.styleList->currentItem() ? d.styleList->currentItem()->text() : d.style);
    {
        const QSignalBlocker block(d.sizeList);
        // A size that is not listed leaves the selected row alone; the field below still shows the
        // exact number.
        selectText(d.sizeList, QString::number(d.size));
    }
    {
        const QSignalBlocker block(d.sizeEdit);
        d.sizeEdit->setText(QString::number(d.size));
    }
    {
        // Each toggled signal would update the sample, so both are blocked in favour of the single
        // update at the end.
        const QSignalBlocker a(d.strikeout), b(d.underline);
        d.strikeout->setChecked(font.strikeOut());
        d.underline->setChecked(font.underline());
    }
    updateSample();
}

void FontDialog::updateSample()
{
    const QFont font = selectedFont();
    m_d->sampleEdit->setFont(font);
    // Sent on each call, even if the font is the same as last time, so receivers may get repeats.
    emit fontHighlighted(font);
}

void FontDialog::emitSelectedFont()
{
    emit fontSelected(selectedFont());
}

// Makes each field and its list act as one control: the keyboard focus stays in the field while
// keys and clicks move the row.
bool FontDialog::eventFilter(QObject *watched, QEvent *event)
{
    FontDialogPrivate &d = *m_d;
    const std::pair<QLineEdit *, QListWidget *> pairs[] = {
        {d.familyEdit, d.familyList}, {d.styleEdit, d.styleList}, {d.sizeEdit, d.sizeList}};
    for (const auto &[edit, list] : pairs) {
        if (watched == edit) {
            if (event->type() == QEvent::KeyPress) {
                auto *key = static_cast<QKeyEvent *>(event);
                const int k = key->key();
                if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
                    const int before = list->currentRow();
                    // The list handles the key, and its change signal has already put the new text
                    // in the field when this returns, so selectAll() below selects that text. At
                    // the first or last row nothing moves and the selection is left alone.
                    QApplication::sendEvent(list, key);
                    if (list->currentRow() != before && selectAssociated(edit))
                        edit->selectAll();
                    // The key is used up even when the row did not move, so the field does not
                    // handle it as well.
                    return true;
                }
            } else if (event->type() == QEvent::FocusIn && selectAssociated(edit)) {
                edit->selectAll();
            }
        } else if ((watched == list || watched == list->viewport()) && event->type() == QEvent::MouseButtonPress) {
            // The press is not consumed, so the list still selects the row that was clicked.
            edit->setFocus(Qt::MouseFocusReason);
        }
    }
    return OmbrelDialog::eventFilter(watched, event);
}
