/*
 * Builds modal dialogs that edit one property value as text. Each editor's constructor, apart from
 * the floating-point format one, calls createStandardLayout(), which lays out the common parts and
 * calls back into createEditingWidget() for the field itself. That call has to come from the
 * derived constructor, because during the base constructor the virtual call would still reach the
 * empty base version. Text then passes through setText() and text(); nothing here writes a result
 * back to the property value, so whoever opens the dialog has to read it and store it.
 */
#include "ide/explorer/gui/PropertyEditor.h"

#include "ide/explorer/FloatingPointFormat.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

// CustomizeWindowHint switches off the default window decorations, so only those named here are
// requested: a title bar, with no system menu or close button.
constexpr Qt::WindowFlags editorFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A plain child widget paints no background of its own, so auto-fill has to be on for the changed
// Window colour to show.
void baseBackground(QWidget *widget)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

PropertyEditor::PropertyEditor(PropertyValue *value, QWidget *parent, const char *name)
    : OmbrelDialog(parent, name, true, nullptr, QSize(-1, -1), editorFlags), m_value(value)
{
    setWindowTitle(QString());
}

PropertyEditor::~PropertyEditor() = default;

void PropertyEditor::createEditingWidget(QGridLayout *, int) {}

// Without a value or a property class the result is just ":".
QString PropertyEditor::label() const
{
    return (m_value && m_value->propertyClass() ? m_value->propertyClass()->shortDescription() : QString())
        + QLatin1Char(':');
}

void PropertyEditor::createStandardLayout()
{
    // The assertion disappears in release builds, so the return below still covers a null value
    // there. The dialog then stays without widgets and the editor's field pointer stays null,
    // which is why the setText() and text() overrides of those editors test it first.
    Q_ASSERT_X(m_value, "PropertyEditor::createStandardLayout", "an editor with a standard layout needs a value");
    if (!m_value)
        return;
    PropertyClass *cls = m_value->propertyClass();
    setWindowTitle(QStringLiteral("DravoOmbrel"));
    auto *projectValue = dynamic_cast<ProjectPropertyValue *>(m_value);

    QWidget *header = headerPart();
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new MessageBoxTitleLabel(QStringLiteral("Set %1").arg(cls->shortDescription()), header, true);
    title->setMinimumWidth(450);
    title->setFixedHeight(50);
    headerLayout->addWidget(title, 100);

    QWidget *main = mainPart();
    baseBackground(main);
    auto *grid = new QGridLayout(main);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(8);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 100);
    // The editing widget starts at the first free grid row: 2 for a project value, after the
    // element and configuration rows, and 0 for any other value.
    int row = 0;
    if (projectValue) {
        grid->addWidget(new QLabel(QStringLiteral("Element:"), main), 0, 0, Qt::AlignLeft);
        grid->addWidget(new QLabel(projectValue->node() ? projectValue->node()->getName() : QString(), main), 0, 1,
                        Qt::AlignLeft);
        grid->addWidget(new QLabel(QStringLiteral("Configuration:"), main), 1, 0, Qt::AlignLeft);
        grid->addWidget(new QLabel(projectValue->configuration(), main), 1, 1, Qt::AlignLeft);
        row = 2;
    }
    createEditingWidget(grid, row);
    createButtonBar(OmbrelDialog::Ok, OmbrelDialog::Cancel | OmbrelDialog::Escape);

    OmbrelFrame *option = optionPart();
    auto *optionLayout = new QHBoxLayout(option);
    optionLayout->setContentsMargins(11, 11, 11, 11);
    optionLayout->setSpacing(0);
    auto *description = new QLabel(cls->longDescription(), option);
    description->setTextFormat(Qt::RichText);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setWordWrap(true);
    description->setFrameStyle(QFrame::NoFrame);
    description->setMargin(0);
    optionLayout->addWidget(description);
}

StringEditor::StringEditor(PropertyValue *value, QWidget *parent, const char *name) : PropertyEditor(value, parent, name)
{
    createStandardLayout();
}

// Takes its starting text from the value, so a caller needs setText() only to show something else.
void StringEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *main = mainPart();
    grid->addWidget(new QLabel(label(), main), row, 0, Qt::AlignLeft);
    m_edit = new OmbrelLineEdit(main, "property-edit:flat");
    m_edit->setMinimumWidth(130);
    m_edit->setText(value()->toString());
    grid->addWidget(m_edit, row, 1);
    m_edit->setFocus();
}

void StringEditor::setText(const QString &text)
{
    if (m_edit)
        m_edit->setText(text);
}

QString StringEditor::text() const
{
    return m_edit ? m_edit->text() : QString();
}

IntegerEditor::IntegerEditor(PropertyValue *value, QWidget *parent, const char *name) : PropertyEditor(value, parent, name)
{
    createStandardLayout();
}

void IntegerEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *main = mainPart();
    PropertyClass *cls = value()->propertyClass();
    grid->addWidget(new QLabel(label(), main), row, 0, Qt::AlignLeft);
    m_spin = new QSpinBox(main);
    m_spin->setMinimumWidth(130);
    // The range has to be set before the value, because a spin box clamps to its current range and
    // starts with 0 to 99. With the order reversed, a stored 500 would be cut to 99.
    if (cls->type() == PropertyClass::IntegerRange)
        m_spin->setRange(cls->minimum(), cls->maximum());
    else
        m_spin->setRange(INT_MIN, INT_MAX);
    m_spin->setSingleStep(1);
    if (!cls->suffix().isEmpty())
        m_spin->setSuffix(QLatin1Char(' ') + cls->suffix());
    // A spin box shows its special text in place of the number when the value equals the minimum,
    // so for a ranged class the text stands for the lower bound.
    if (!cls->specialValueText().isEmpty())
        m_spin->setSpecialValueText(cls->specialValueText());
    m_spin->setValue(value()->toInt());
    grid->addWidget(m_spin, row, 1, Qt::AlignLeft);
}

// Only decimal digits with an optional sign count: " 12 " gives 12, while "0x10" fails to parse
// and gives 0. The spin box clamps afterwards, so with a range of 1 to 10 unreadable text ends up
// as 1.
void IntegerEditor::setText(const QString &text)
{
    if (!m_spin)
        return;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    m_spin->setValue(ok ? n : 0);
}

// Built from the number, not from the displayed text, so neither the suffix nor the special value
// text gets into the result.
QString IntegerEditor::text() const
{
    return m_spin ? QString::number(m_spin->value()) : QString();
}

EnumerationEditor::EnumerationEditor(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name)
{
    createStandardLayout();
}

void EnumerationEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *main = mainPart();
    grid->addWidget(new QLabel(label(), main), row, 0, Qt::AlignLeft);
    m_combo = new OmbrelComboBox(main, "enumeration-combo:flat");
    m_combo->setMinimumWidth(130);
    m_combo->addItems(value()->propertyClass()->enumerates());
    // The value's integer is an index into the enumerates list. An index outside the list selects
    // nothing, so the combo box keeps the entry it has.
    const int index = value()->toInt();
    if (index >= 0 && index < m_combo->count())
        m_combo->setCurrentIndex(index);
    grid->addWidget(m_combo, row, 1, Qt::AlignLeft);
}

void EnumerationEditor::setText(const QString &text)
{
    if (!m_combo)
        return;
    const int index = m_combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        m_combo->setCurrentIndex(index);
}

// Returns the visible entry, not its index, which is the same form that setText() looks up.
QString EnumerationEditor::text() const
{
    return m_combo ? m_combo->currentText() : QString();
}

PathListEdit::PathListEdit(QWidget *parent) : QWidget(parent), m_edit(new QPlainTextEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    // Without wrapping, each visible line is exactly one entry, so a long path can't be mistaken
    // for two.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Focus given to this widget goes on to the text field, which the path dialog's constructor
    // relies on.
    setFocusProxy(m_edit);
}

void PathListEdit::setPathList(const QStringList &list)
{
    m_edit->setPlainText(list.join(QLatin1Char('\n')));
}

// Lines holding only spaces count as empty, but the lines that are kept aren't trimmed: "a", "", "
// ", " b" gives "a" and " b".
QStringList PathListEdit::pathList() const
{
    QStringList result;
    const QStringList lines = m_edit->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            result << line;
    return result;
}

PropertyPathEditDialog::PropertyPathEditDialog(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name)
{
    createStandardLayout();
    if (m_paths)
        m_paths->setFocus();
}

// Takes two grid rows, the label in the given one and the list below it, both across the two
// columns. The list starts empty, so the caller fills and reads it through pathListEdit();
// setText() and text() are not overridden and only reach the base's stored string.
void PropertyPathEditDialog::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *main = mainPart();
    grid->addWidget(new QLabel(label(), main), row, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowMinimumHeight(row, 2 * fontMetrics().height());
    grid->setRowStretch(row, 0);
    m_paths = new PathListEdit(main);
    grid->addWidget(m_paths, row + 1, 0, 1, 2);
}

// Builds its own layout instead of the standard one and never reads the value, which may therefore
// be null.
FloatingPointFormatEditor::FloatingPointFormatEditor(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name)
{
    setWindowTitle(QStringLiteral("Floating Point Format"));
    QWidget *main = mainPart();
    baseBackground(main);
    auto *grid = new QGridLayout(main);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(10);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 100);
    grid->addWidget(new QLabel(QStringLiteral("Display format:"), main), 0, 0, Qt::AlignRight);
    m_format = new OmbrelComboBox(main, "format-combo:flat");
    // The order matters: setText() and text() use the entry's index directly as the format number.
    m_format->addItems({QStringLiteral("General (%g)"), QStringLiteral("Fixed (%f)"), QStringLiteral("Exponential (%e)")});
    grid->addWidget(m_format, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Precision:"), main), 1, 0, Qt::AlignRight);
    m_precision = new OmbrelComboBox(main, "precision-combo:flat");
    // Index i - 1 holds precision i, so precision 6 sits at index 5.
    for (int i = 1; i <= 12; ++i)
        m_precision->addItem(QString::number(i));
    grid->addWidget(m_precision, 1, 1);
    createButtonBar(OmbrelDialog::Ok | OmbrelDialog::Default, OmbrelDialog::Cancel | OmbrelDialog::Escape);
}

void FloatingPointFormatEditor::setText(const QString &text)
{
    const FloatingPointFormat f = FloatingPointFormat::parse(text);
    m_format->setCurrentIndex(f.format);
    // A precision of 0 has no entry and selects 1, which text() then returns. Anything above 12
    // leaves the current choice alone.
    if (f.precision <= 12)
        m_precision->setCurrentIndex(f.precision == 0 ? 0 : f.precision - 1);
}

QString FloatingPointFormatEditor::text() const
{
    return FloatingPointFormat::compose(m_format->currentIndex(), m_precision->currentIndex() + 1);
}
