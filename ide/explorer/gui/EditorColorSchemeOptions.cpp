/*
 * Edits a working copy of a colour scheme, decoded from the setting when the page is constructed.
 * The widgets come later, in initializeWidget(); from then on each button or toggle writes
 * straight into the copy, for the element held in m_current where the value belongs to one.
 * Selecting an element or a base scheme runs the other way, from the copy to the widgets, and must
 * not trigger the write-back slots. accept() encodes the copy into the setting, so dropping the
 * page without it leaves the setting as it was.
 */
#include "ide/explorer/gui/EditorColorSchemeOptions.h"

#include "ide/editor/CodeEdit.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/explorer/gui/PropertyIcons.h"
#include "properties/gui/ColorText.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by all colour buttons in the process; it stays in force until setChooser() is called with
// an empty function.
std::function<QColor(const QColor &)> s_chooser;
constexpr int elementCount = CodeEditParser::syntaxElementCount;
} // namespace

SchemeColorButton::SchemeColorButton(QWidget *parent) : QPushButton(parent)
{
    // Gives the button a swatch before an owner sets the real colour; nothing is connected yet and
    // setColor() emits nothing.
    setColor(Qt::blue);
    connect(this, &QPushButton::clicked, this, &SchemeColorButton::choose);
}

void SchemeColorButton::setChooser(std::function<QColor(const QColor &)> chooser)
{
    s_chooser = std::move(chooser);
}

void SchemeColorButton::setColor(const QColor &color)
{
    m_color = color;
    QPixmap swatch(28, 12);
    // An invalid colour, which stands for "Automatic", is drawn as a white swatch with a diagonal
    // stroke, so that it differs from a chosen white.
    swatch.fill(color.isValid() ? color : QColor(Qt::white));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // A one-pixel pen draws an outline one pixel larger than the given size, so 27 by 11 exactly
    // frames the 28 by 12 pixmap.
    p.drawRect(0, 0, 27, 11);
    if (!color.isValid())
        p.drawLine(0, 11, 27, 0);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    setIcon(swatch);
    setIconSize(swatch.size());
}

void SchemeColorButton::choose()
{
    const QColor chosen = s_chooser ? s_chooser(m_color) : QColorDialog::getColor(m_color, this);
    // Cancelling the colour dialog yields an invalid colour, so the old one stays and no signal
    // goes out. It also means that choose() cannot set a colour back to invalid.
    if (!chosen.isValid())
        return;
    setColor(chosen);
    emit colorChanged(chosen);
}

// The setting's text is the IDE editor's, which reads it back.
QStringList EditorColorSchemeOptions::encodeColorScheme(const CodeEditColorScheme &scheme)
{
    return OmbrelCodeEdit::encodeColorScheme(scheme);
}

CodeEditColorScheme EditorColorSchemeOptions::decodeColorScheme(const QStringList &list)
{
    return OmbrelCodeEdit::decodeColorScheme(list);
}

EditorColorSchemeOptions::EditorColorSchemeOptions(QWidget *parent, PropertyValue *setting)
    : QWidget(parent), PropertyAcceptorInterface(setting)
{
    // A null setting decodes an empty list, which gives the first built-in scheme's values.
    m_scheme = decodeColorScheme(setting ? setting->toStringList(true) : QStringList());
}

void EditorColorSchemeOptions::accept()
{
    // Needs no widgets, because the scheme was decoded in the constructor: a page that was never
    // shown writes back what it read. Without a setting nothing is written.
    if (m_value)
        m_value->setValue(encodeColorScheme(m_scheme));
}

// Fills the page and must run before the widget getters return anything but null. The signals of
// the element list, colour buttons and toggles are connected last, after the first
// selectElement(), so filling them cannot reach the slots.
void EditorColorSchemeOptions::initializeWidget()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->addWidget(new QLabel(QStringLiteral("Base color scheme"), this));
    m_schemes = new OmbrelComboBox(this);
    const QList<CodeEditColorScheme> builtIn = CodeEdit::colorSchemes();
    int found = -1;
    for (int i = 0; i < builtIn.size(); ++i) {
        m_schemes->addItem(builtIn[i].name);
        // The first match wins if two built-in schemes share a name.
        if (found < 0 && builtIn[i].name == m_scheme.name)
            found = i;
    }
    // Sets only what the combo box shows. An unknown name shows the first entry, while m_scheme
    // keeps its decoded colours.
    m_schemes->setCurrentIndex(found >= 0 ? found : 0);
    layout->addWidget(m_schemes);

    auto *selectionBox = new QGroupBox(QStringLiteral("Selection Colors"), this);
    auto *selectionLayout = new QHBoxLayout(selectionBox);
    selectionLayout->addWidget(new QLabel(QStringLiteral("Selection:"), selectionBox));
    m_selection = new SchemeColorButton(selectionBox);
    selectionLayout->addWidget(m_selection);
    selectionLayout->addWidget(new QLabel(QStringLiteral("  Background:"), selectionBox));
    m_defaultBackground = new SchemeColorButton(selectionBox);
    selectionLayout->addWidget(m_defaultBackground);
    layout->addWidget(selectionBox, 0, Qt::AlignLeft);
    layout->addSpacing(5);
    // activated() reports the user's choices and not setCurrentIndex(). It also fires when the
    // same entry is picked again, which resets the edits to that built-in scheme.
    connect(m_schemes, &QComboBox::activated, this, &EditorColorSchemeOptions::selectColorScheme);

    auto *elementLabel = new QLabel(QStringLiteral("Element:"), this);
    m_elements = new QListWidget(this);
    // List rows and indexes into m_scheme.styles are the same numbers, so the rows must stay in
    // this order and unsorted.
    for (int i = 0; i < elementCount; ++i)
        m_elements->addItem(CodeEditSchemes::elementName(i));
    elementLabel->setBuddy(m_elements);
    layout->addWidget(elementLabel);
    layout->addWidget(m_elements, 100);

    auto *row = new QHBoxLayout;
    auto *colours = new QGroupBox(QStringLiteral("Element Colors"), this);
    auto *coloursLayout = new QHBoxLayout(colours);
    coloursLayout->addWidget(new QLabel(QStringLiteral("Foreground:"), colours));
    m_foreground = new SchemeColorButton(colours);
    coloursLayout->addWidget(m_foreground);
    coloursLayout->addWidget(new QLabel(QStringLiteral("  Background:"), colours));
    m_background = new SchemeColorButton(colours);
    coloursLayout->addWidget(m_background);
    row->addWidget(colours);
    row->addSpacing(5);
    auto *fontBox = new QGroupBox(QStringLiteral("Element Font"), this);
    auto *fontLayout = new QHBoxLayout(fontBox);
    const auto makeToggle = [fontBox, fontLayout](char which) {
        auto *b = new QToolButton(fontBox);
        b->setCheckable(true);
        b->setIcon(PropertyIcons::fontStyle(which));
        fontLayout->addWidget(b);
        return b;
    };
    m_bold = makeToggle('B');
    m_italic = makeToggle('I');
    m_underline = makeToggle('U');
    row->addWidget(fontBox);
    row->addStretch(10);
    layout->addLayout(row);

    selectElement(0);

    connect(m_elements, &QListWidget::currentRowChanged, this, &EditorColorSchemeOptions::selectElement);
    connect(m_selection, &SchemeColorButton::colorChanged, this, &EditorColorSchemeOptions::selectSelectionColor);
    connect(m_defaultBackground, &SchemeColorButton::colorChanged, this,
            &EditorColorSchemeOptions::selectDefaultBackgroundColor);
    connect(m_foreground, &SchemeColorButton::colorChanged, this, &EditorColorSchemeOptions::selectForegroundColor);
    connect(m_background, &SchemeColorButton::colorChanged, this, &EditorColorSchemeOptions::selectBackgroundColor);
    connect(m_bold, &QToolButton::toggled, this, &EditorColorSchemeOptions::selectBold);
    connect(m_italic, &QToolButton::toggled, this, &EditorColorSchemeOptions::selectItalic);
    connect(m_underline, &QToolButton::toggled, this, &EditorColorSchemeOptions::selectUnderline);
}

// Makes an element current and shows its style. It also refreshes the two scheme-wide colours,
// which lets selectColorScheme() use it to redraw everything.
void EditorColorSchemeOptions::selectElement(int index)
{
    // The list reports row -1 when nothing is current; the previous element then stays the target
    // of the edits.
    if (index < 0 || index >= elementCount)
        return;
    m_current = index;
    if (!m_elements)
        return;
    {
        // Setting the row would emit currentRowChanged and enter this slot again.
        const QSignalBlocker block(m_elements);
        m_elements->setCurrentRow(index);
    }
    const CodeEditTextStyle &style = m_scheme.styles[index];
    // setColor() emits no colorChanged, so the four colour buttons need no blocker.
    m_selection->setColor(m_scheme.selection);
    m_defaultBackground->setColor(m_scheme.background);
    m_foreground->setColor(style.color);
    m_background->setColor(style.background);
    // Showing the flags must not write them back.
    for (auto [button, bit] : {std::pair{m_bold, 0}, std::pair{m_italic, 1}, std::pair{m_underline, 2}}) {
        const QSignalBlocker block(button);
        // With fontFlags 5, bits 0 and 2 are set: 5 & 1 and 5 & 4 are non-zero while 5 & 2 is 0,
        // so bold and underline show as pressed and italic does not.
        button->setChecked(style.fontFlags & (1 << bit));
    }
}

void EditorColorSchemeOptions::selectColorScheme(int index)
{
    const QList<CodeEditColorScheme> builtIn = CodeEdit::colorSchemes();
    if (index < 0 || index >= builtIn.size())
        return;
    // Replaces the whole copy, its name included, so earlier changes to colours and flags are
    // lost. The current element stays selected.
    m_scheme = builtIn[index];
    selectElement(m_current);
}

void EditorColorSchemeOptions::selectSelectionColor(const QColor &color)
{
    m_scheme.selection = color;
}

void EditorColorSchemeOptions::selectDefaultBackgroundColor(const QColor &color)
{
    m_scheme.background = color;
}

void EditorColorSchemeOptions::selectForegroundColor(const QColor &color)
{
    m_scheme.styles[m_current].color = color;
}

void EditorColorSchemeOptions::selectBackgroundColor(const QColor &color)
{
    m_scheme.styles[m_current].background = color;
}

// Bits 0, 1 and 2 are bold, italic and underline, the same numbering that selectElement() reads.
void EditorColorSchemeOptions::setFlag(int bit, bool on)
{
    int &flags = m_scheme.styles[m_current].fontFlags;
    // Changes one bit and keeps the others: flags 5 with bit 1 on become 7, and flags 5 with bit 0
    // off become 4.
    flags = on ? (flags | (1 << bit)) : (flags & ~(1 << bit));
}

void EditorColorSchemeOptions::selectBold(bool on)
{
    setFlag(0, on);
}

void EditorColorSchemeOptions::selectItalic(bool on)
{
    setFlag(1, on);
}

void EditorColorSchemeOptions::selectUnderline(bool on)
{
    setFlag(2, on);
}
