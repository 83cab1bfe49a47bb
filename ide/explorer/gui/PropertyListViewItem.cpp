/*
 * Draws one property row, puts a fitting editor into it and writes what the user enters back to
 * the value object. Painting reads the value through valueText, inheritedFrom and badge each time,
 * so column 1 needs no stored text. Edits arrive from the in-place editors, the choice list or the
 * type's dialog, and all end in setValue(const QString &). That method asks the build guard, then
 * the public-configuration question, and only then changes the value and tells the view's
 * operations. The row keeps a plain pointer to the value, which update exchanges and which it
 * never deletes.
 */
#include "ide/explorer/gui/PropertyListViewItem.h"

#include "buildsystem/gui/BuildRun.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/TextUtils.h"
#include "ide/explorer/PropertyOperations.h"
#include "ide/explorer/gui/BuildGuard.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/explorer/gui/PropertyIcons.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "project/PropertyInheritanceInformation.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "properties/gui/ColorText.h"
#include "properties/gui/PropertyValueGui.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QFontDialog>
#include <QPainter>
#include <QSpinBox>

// All three constructors hand Rtti to the base as the item type. The casts in fromItem and compare
// rest on that number, so no other item class in these trees may use it.
PropertyListViewItem::PropertyListViewItem(PropertyListView *view, PropertyListViewItem *after, PropertyValue *value)
    : AdornedListViewItem(view, after, {}, Rtti), m_value(value)
{
    init();
}

PropertyListViewItem::PropertyListViewItem(QTreeWidgetItem *parent, PropertyValue *value)
    : AdornedListViewItem(parent, {}, Rtti), m_value(value)
{
    init();
}

PropertyListViewItem::PropertyListViewItem(QTreeWidgetItem *parent, PropertyListViewItem *after, PropertyValue *value)
    : AdornedListViewItem(parent, after, {}, Rtti), m_value(value)
{
    init();
}

PropertyListViewItem::~PropertyListViewItem()
{
    // Only the pointer is dropped. The value object came from outside and is left alive.
    m_value = nullptr;
}

void PropertyListViewItem::init()
{
    // The base class's setText is called by name, because this class's own setText refuses column
    // 0 with a warning.
    if (m_value && m_value->propertyClass())
        QTreeWidgetItem::setText(0, m_value->propertyClass()->shortDescription());
    widthChanged();
}

PropertyListViewItem *PropertyListViewItem::fromItem(QTreeWidgetItem *item)
{
    // The item type is compared before the cast, so null and rows of other classes, such as group
    // headings, give null instead of a wrong pointer.
    return item && item->type() == Rtti ? static_cast<PropertyListViewItem *>(item) : nullptr;
}

PropertyListView *PropertyListViewItem::propertyListView() const
{
    // Gives null while the row is in no tree, or in a tree that is not a PropertyListView. Callers
    // have to test it.
    return qobject_cast<PropertyListView *>(treeWidget());
}

QString PropertyListViewItem::text(int column) const
{
    // The description is read from the property class at each call, not from the item's stored
    // text, so it follows m_value after update. A row without a value or class gives an empty
    // string.
    if (column <= 0)
        return m_value && m_value->propertyClass() ? m_value->propertyClass()->shortDescription() : QString();
    return QTreeWidgetItem::text(column);
}

QVariant PropertyListViewItem::data(int column, int role) const
{
    // An empty value reads as an empty string here, although the cell paints the word None for it.
    if (column == 1 && role == Qt::AccessibleTextRole)
        return valueText(m_value);
    return AdornedListViewItem::data(column, role);
}

void PropertyListViewItem::setText(int column, const QString &text)
{
    if (column <= 0) {
        qWarning("Can't set text of column 0 in PropertyListViewItem::setText()");
        return;
    }
    QTreeWidgetItem::setText(column, text);
}

void PropertyListViewItem::update(PropertyValue *value)
{
    // The old text is read before the pointer changes, so the previous value object must still
    // exist when update is called.
    const QString before = m_value ? m_value->toString() : QString();
    m_value = value;
    // Only toString is compared. A new object with the same text but another read-only state or
    // origin causes no repaint from here; a null value does.
    if (!value || value->toString() != before)
        repaint();
}

void PropertyListViewItem::notifyValueChange()
{
    // Without a property list view, or without operations in it, nobody is told and nothing else
    // happens.
    if (PropertyListView *view = propertyListView())
        if (view->operations())
            view->operations()->valueChanged(m_value);
}

void PropertyListViewItem::setup()
{
    OmbrelListViewItem::setup();
}

QString PropertyListViewItem::valueText(const PropertyValue *value)
{
    if (!value || !value->propertyClass())
        return QString();
    const PropertyClass *cls = value->propertyClass();
    const QString raw = value->toString();
    // An unset value leaves before the switch, so an integer without text shows neither 0 nor its
    // special text, and no suffix is added to nothing.
    if (raw.isEmpty())
        return QString();
    QString text;
    switch (cls->type()) {
    case PropertyClass::Font:
    case PropertyClass::FixedPitchFont: {
        QFont font;
        font.fromString(raw);
        text = QStringLiteral("%1, %2pt").arg(font.family()).arg(font.pointSize());
        // Every weight above Normal is named Bold, so a Medium font reads as Bold too. A family
        // Sans at 10 points, bold and italic, gives "Sans, 10pt, Bold Italic".
        if (font.weight() > QFont::Normal && font.italic())
            text += QStringLiteral(", Bold Italic");
        else if (font.weight() > QFont::Normal)
            text += QStringLiteral(", Bold");
        else if (font.italic())
            text += QStringLiteral(", Italic");
        break;
    }
    case PropertyClass::Integer:
    case PropertyClass::IntegerRange:
        // Zero can stand for a named state. With the special text "Default" the value 0 shows as
        // "Default", and the early return keeps a suffix such as "ms" off it.
        if (value->toInt() == 0 && !cls->specialValueText().isEmpty())
            return cls->specialValueText();
        text = qCommaize(value->toInt());
        break;
    default:
        text = raw;
    }
    // The suffix follows after one space and applies to the fonts and plain texts above as well as
    // to numbers.
    if (!cls->suffix().isEmpty())
        text += QLatin1Char(' ') + cls->suffix();
    return text;
}

QString PropertyListViewItem::inheritedFrom(const PropertyValue *value)
{
    // A dynamic_cast of null gives null, so a missing value and a value that is not a project's
    // both end here with an empty string.
    auto *pv = dynamic_cast<const ProjectPropertyValue *>(value);
    if (!pv)
        return QString();
    const PropertyInheritanceInformation info = pv->inheritanceInformation();
    // Only the first entry of the inheritance information is used. Without an element there is no
    // name to show, and thus no badge.
    if (info.isEmpty() || !info.first().element)
        return QString();
    return QStringLiteral("From %1 > %2").arg(info.first().element->getName(), info.first().configuration);
}

QPixmap PropertyListViewItem::badge(int column, int index) const
{
    // This class supplies just the first badge of column 1. Other columns and indexes are answered
    // by the base class.
    if (column != 1 || index != 0)
        return AdornedListViewItem::badge(column, index);
    const QString text = inheritedFrom(m_value);
    QTreeWidget *view = treeWidget();
    if (text.isEmpty() || !view)
        return QPixmap();
    QFont font = view->font();
    // The badge text has nine tenths of the view's size, cut to a whole number: 10 points become
    // 9, and 9 become 8. A font set in pixels reports -1 points, which the lower limit turns into
    // 1.
    font.setPointSize(qMax(1, int(font.pointSizeF() * 0.9)));
    return OmbrelLinearGradient::badgeGradient(view->hasFocus(), isSelected(), false)
        .statusPixmap(text, font, 5, 0);
}

int PropertyListViewItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    // Sorting by column 1 goes by kind of value, not by its text. Other columns use the base
    // class's order.
    if (column != 1)
        return AdornedListViewItem::compare(other, column, ascending);
    auto *row = other && other->type() == Rtti ? static_cast<const PropertyListViewItem *>(other) : nullptr;
    // A row of another class has no value to rank, so both are compared by their first column.
    if (!row)
        return AdornedListViewItem::compare(other, 0, ascending);
    // Values that are not a project's, null among them, rank 0, overridden project values 1 and
    // default ones 2. Overridden values therefore come before the defaults.
    const auto band = [](const PropertyValue *v) {
        auto *pv = dynamic_cast<const ProjectPropertyValue *>(v);
        return !pv ? 0 : pv->nonDefault() ? 1 : 2;
    };
    const int a = band(m_value), b = band(row->m_value);
    if (a != b)
        return a < b ? -1 : 1;
    // Rows of the same rank follow their descriptions, with case ignored.
    return text(0).compare(row->text(0), Qt::CaseInsensitive);
}

void PropertyListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int)
{
    positionAdornments();
    const int h = height();
    QTreeWidget *view = treeWidget();
    // A row below a group heading is indented by 15 pixels in the first column. Top-level rows and
    // the other columns start at 4.
    const int x0 = column == 0 && QTreeWidgetItem::parent() ? 15 : 4;
    int x = x0;
    // The highlight follows the current item, not the selection.
    if (view && view->currentItem() == this)
        paintSelected(painter, palette, QRect(0, 0, width, h));
    else
        painter->fillRect(QRect(0, 0, width, h), palette.color(QPalette::Base));
    OmbrelListView *list = listView();
    QFont font = list ? list->itemFont(column, bold(), underline(), monospace()) : (view ? view->font() : QFont());
    QPixmap image = pixmap(column);
    if (column == 0 && image.isNull())
        image = PropertyIcons::htmlData();
    if (!image.isNull()) {
        // Pixmap sizes count device pixels, so they are divided by the device pixel ratio: an
        // image of 32 pixels at ratio 2 takes 16 units, and the text of a top-level row then
        // starts at 4 + 16 + 4 = 24.
        const int pw = qRound(image.width() / image.devicePixelRatio());
        const int ph = qRound(image.height() / image.devicePixelRatio());
        painter->drawPixmap(x, (h - ph) / 2, image);
        x += pw + 4;
    }
    QString text;
    QColor pen = palette.color(QPalette::Text);
    if (column == 0) {
        // For project values this replaces the weight that itemFont gave: bold marks an overridden
        // property. Other values keep the font as it came.
        if (auto *pv = dynamic_cast<ProjectPropertyValue *>(m_value))
            font.setWeight(pv->nonDefault() ? QFont::Bold : QFont::Normal);
        text = this->text(0);
    } else if (column == 1) {
        text = valueText(m_value);
        // The second test separates an empty value from one with text that valueText cannot render
        // because it has no property class. The latter leaves the cell blank instead of saying
        // None.
        if (text.isEmpty() && (!m_value || m_value->toString().isEmpty())) {
            text = QStringLiteral("None");
            font.setItalic(true);
            pen = palette.color(QPalette::Mid);
        } else {
            pen = m_value && m_value->readOnly() ? palette.color(QPalette::Mid) : QColor(Qt::black);
        }
        // While the inline editor shows the value the cell paints no text of its own.
        if (!displayText(1).isNull() && lineEdit() && !lineEdit()->isHidden())
            text.clear();
    } else {
        text = this->text(column);
    }
    painter->setFont(font);
    painter->setPen(pen);
    // A column narrower than the icon would give a negative width, which is held at 0.
    painter->drawText(QRect(x, 0, qMax(0, width - 1 - x), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (column == 1) {
        // Badges begin where the painted text ends. When the text was cleared for the inline
        // editor its width is 0, and they begin at x.
        int bx = x + painter->fontMetrics().horizontalAdvance(text);
        for (int i = 0; i < 3; ++i) {
            const QPixmap b = badge(1, i);
            if (b.isNull())
                continue;
            // A gap of 8 precedes every badge except the first one in a cell without text. With
            // text ending at 60 and a badge 40 wide, the first sits at 68 and ends at 108, and the
            // next starts at 116.
            if (!(i == 0 && text.isEmpty()))
                bx += 8;
            const int bh = qRound(b.height() / b.devicePixelRatio());
            painter->drawPixmap(bx, (h - bh) / 2, b);
            bx += qRound(b.width() / b.devicePixelRatio());
        }
    }
    painter->setPen(QColor(240, 240, 240));
    // The bottom line starts left of the cell, so it also crosses any space the painter leaves
    // open in front of an indented row.
    painter->drawLine(-99, h - 1, width - 1, h - 1);
    if (column > 0)
        painter->drawLine(0, 0, 0, h - 1);
}

// While a build runs a project's values show as they are and take no edit.
bool PropertyListViewItem::heldByBuild() const
{
    return buildguard::isProjectValue(m_value) && BuildRun::active();
}

void PropertyListViewItem::showAdornments()
{
    // Read-only values get no in-place editor, nor do project values during a build, so such a row
    // can be looked at but not typed into.
    if (!m_value || !m_value->propertyClass() || m_value->readOnly() || heldByBuild())
        return;
    PropertyClass *cls = m_value->propertyClass();
    switch (cls->type()) {
    case PropertyClass::Boolean:
    case PropertyClass::Enumeration:
        createComboDropdown();
        break;
    case PropertyClass::String:
    case PropertyClass::FileName:
    case PropertyClass::ProjFileName:
    case PropertyClass::DirPath:
    case PropertyClass::IntegerHex:
        // The value itself decides whether the text is stored at each key or once editing is
        // finished. The line edit has to exist before it can be given its text.
        createExtendedLineEdit(m_value->commitsWhenFinished() ? LineEditCommit::WhenFinished : LineEditCommit::EachKey);
        // The base connects the line edit's changes to setValue(const QString &).
        setLineEditText(m_value->toString());
        break;
    default:
        // A type outside this list, with neither a registered editor nor one of its class, gets no
        // editor. A string list gets one only through g_propertyEditors or its class.
        if (g_propertyEditors.contains(cls->type()) || cls->type() == PropertyClass::Color
            || cls->type() == PropertyClass::Font || cls->type() == PropertyClass::FixedPitchFont
            || cls->type() == PropertyClass::Integer || cls->type() == PropertyClass::IntegerRange || cls->editor())
            createExtendedEdit();
    }
    positionAdornments();
}

void PropertyListViewItem::editProperty()
{
    if (!m_value || !m_value->propertyClass() || m_value->readOnly())
        return;
    // The guard is asked here, before a list or dialog opens, and again in setValue, because a
    // build may have started while the user was choosing.
    if (buildguard::isProjectValue(m_value)
        && buildguard::refused(treeWidget(), buildguard::Change::Properties, QStringLiteral("Properties")))
        return;
    if (m_value->propertyClass()->isChoice()) {
        // The list's own closing press already swallowed the button press that would reopen it.
        const QStringList choices = m_value->propertyClass()->enumerates();
        // For a Boolean the index is 0 or 1, so its choices must list the false text first. Other
        // types look for their text among the choices.
        int current = m_value->propertyClass()->type() == PropertyClass::Boolean ? (m_value->toBool() ? 1 : 0)
                                                                                   : choices.indexOf(m_value->toString());
        // A value stored as a number is not found by its text and is taken as an index: with the
        // choices Low, Mid and High, the value "2" selects High.
        if (current < 0)
            current = m_value->toInt();
        createListBox(choices, current);
        return;
    }
    QString text;
    bool ok = false;
    // The dialog function resets both results itself. The text counts only when ok is true.
    editPropertyUsingDialog(m_value, text, ok);
    if (ok)
        setValue(text);
}

void PropertyListViewItem::setValue()
{
    OmbrelListBox *box = listBox();
    // The text is copied before the list closes, since its item may not outlive it. A separate
    // flag records that something was chosen, so a choice with an empty text is stored too.
    const QString text = box && box->currentItem() ? box->currentItem()->text() : QString();
    const bool chosen = box && box->currentItem();
    // Closed before the value is stored, because storing can bring up the question about a public
    // configuration.
    closeListBox();
    if (chosen)
        setValue(text);
}

// True means the value may be stored. The question is left out for values that are not a
// project's, and when the node or the project system is missing.
bool PropertyListViewItem::confirmPublicConfiguration()
{
    auto *pv = dynamic_cast<ProjectPropertyValue *>(m_value);
    if (!pv || !pv->node() || !projectSystem)
        return true;
    const QString configuration = pv->configuration();
    // A configuration that already has an element at this node holds settings, so no question is
    // due. The row remembers one confirmed name: after a Yes for another configuration the earlier
    // one is no longer remembered.
    if (pv->node()->getConfigurationElement(configuration) || configuration == ProjectPropertyValue::commonConfiguration()
        || configuration == m_confirmed)
        return true;
    if (!projectSystem->configurations(pv->node(), 4).contains(configuration))
        return true;
    // The message is HTML, so a name containing < or & must be escaped to show as written.
    const QString name = m_value->propertyClass()->shortDescription().toHtmlEscaped();
    const QString conf = configuration.toHtmlEscaped();
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, treeWidget(), QString::fromUtf8(Get_OMBREL_BRANDING()),
        QStringLiteral("Setting property in public configuration"),
        QStringLiteral("<p>You are setting the property <b>%1</b> in the configuration <b>%2</b> which is a public "
                       "configuration.</p><p>We strongly recommend that you only set properties in private "
                       "configurations so they are correctly inherited by other public configurations.</p><p>Are you "
                       "sure you wish to set this property in the <b>%3</b> configuration?</p>")
            .arg(name, conf, conf),
        OmbrelDialog::Yes, OmbrelDialog::No | OmbrelDialog::Escape);
    if (answer == OmbrelDialog::Yes) {
        m_confirmed = configuration;
        return true;
    }
    return false;
}

void PropertyListViewItem::setValue(const QString &text)
{
    if (!m_value)
        return;
    if (buildguard::isProjectValue(m_value)
        && buildguard::refused(treeWidget(), buildguard::Change::Properties, QStringLiteral("Properties"))) {
        // The value was not touched, so the line edit is put back to the stored text. Otherwise it
        // would go on showing what was refused.
        setLineEditText(m_value->toString());
        repaint();
        return;
    }
    // Asked after the build guard, so nobody confirms an edit that a build would turn down anyway.
    if (!confirmPublicConfiguration()) {
        setLineEditText(m_value->toString());
        return;
    }
    m_value->setValue(text);
    // What Escape gives back from now on (also a text chosen in the row's dialog).
    if (lineEdit() && m_value->commitsWhenFinished())
        setLineEditText(text);
    repaint();
    // Told last, when the value already holds the new text.
    notifyValueChange();
}

namespace {

// The chosen directory relative to the base; empty optional when it is outside (or "..").
bool relativeBelow(const QString &base, const QString &file, QString &result, const QString &macro)
{
    // An empty base means that its macro is not on offer for this call.
    if (base.isEmpty())
        return false;
    const QFileInfo info(file);
    // The directory is made relative and the file name added afterwards. With the base /p and the
    // macro ProjectDir, /p/a.c becomes "$(ProjectDir)/a.c" and /p/src/a.c becomes
    // "$(ProjectDir)/src/a.c".
    const QString relative = QDir(base).relativeFilePath(info.path());
    // The relative path stays absolute when no relative one exists, as with another drive on
    // Windows.
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return false;
    result = relative.isEmpty() || relative == QLatin1String(".")
        ? QStringLiteral("$(%1)/%2").arg(macro, info.fileName())
        : QStringLiteral("$(%1)/%2/%3").arg(macro, relative, info.fileName());
    return true;
}

} // namespace

QString propertyFileChoiceText(const QString &chosen, const QString &projectDirectory, const QString &installDirectory)
{
    // A cancelled file dialog answers with an empty path. It stays empty, and the callers read
    // that as not ok.
    if (chosen.isEmpty())
        return QString();
    QString result;
    // The project directory is tried first, so a file below both directories is written with
    // ProjectDir. A file below neither keeps the path as chosen.
    if (relativeBelow(projectDirectory, chosen, result, QStringLiteral("ProjectDir")))
        return result;
    if (relativeBelow(installDirectory, chosen, result, QStringLiteral("OmbrelDir")))
        return result;
    return chosen;
}

namespace {
PropertyListViewItem::FontChooser &fontChooser()
{
    // A static inside the function is made on first use, so the chooser can be installed at any
    // time. All rows share this one.
    static PropertyListViewItem::FontChooser chooser;
    return chooser;
}
} // namespace

void PropertyListViewItem::setFontChooser(FontChooser chooser)
{
    // An empty function brings back the toolkit's font dialog.
    fontChooser() = std::move(chooser);
}

void PropertyListViewItem::editPropertyUsingDialog(PropertyValue *value, QString &text, bool &ok)
{
    // Both results are reset first, so every early return means that nothing was chosen.
    ok = false;
    text = QString();
    if (!value || !value->propertyClass())
        return;
    PropertyClass *cls = value->propertyClass();
    QWidget *parent = QApplication::activeWindow();
    const QString install = macroSystem ? macroSystem->globalMacro(QStringLiteral("OmbrelDir")) : QString();
    switch (cls->type()) {
    case PropertyClass::Boolean:
    case PropertyClass::Enumeration: {
        EnumerationEditor editor(value, parent);
        ok = editor.exec() == QDialog::Accepted;
        // The text is filled in even after a rejection, so callers must go by ok alone.
        text = editor.text();
        break;
    }
    case PropertyClass::StringList: {
        PropertyPathEditDialog editor(value, parent);
        editor.pathListEdit()->setFocus();
        editor.pathListEdit()->setPathList(value->toStringList(false));
        ok = editor.exec() == QDialog::Accepted;
        text = MacroSystem::stringFromStringList(editor.pathListEdit()->pathList());
        break;
    }
    case PropertyClass::FileName: {
        // Macros are replaced so that the dialog starts at a real path. The choice gets no project
        // directory, so only OmbrelDir can appear in the result.
        const QString start = macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), value->toString(), true, true) : value->toString();
        text = propertyFileChoiceText(QFileDialog::getOpenFileName(parent, QStringLiteral("Locate File"), start), QString(),
                                      install);
        ok = !text.isEmpty();
        break;
    }
    case PropertyClass::ProjFileName: {
        auto *pv = dynamic_cast<ProjectPropertyValue *>(value);
        const QString projectDir = pv && pv->node() && projectSystem ? projectSystem->projectDirectoryPath(pv->node()) : QString();
        // For this type the special value text serves as the dialog's file name filter. The dialog
        // starts in the project directory, or at the value when that directory is unknown.
        text = propertyFileChoiceText(QFileDialog::getOpenFileName(parent, QStringLiteral("Locate File"),
                                                                   projectDir.isEmpty() ? value->toString() : projectDir,
                                                                   cls->specialValueText()),
                                      projectDir, install);
        ok = !text.isEmpty();
        break;
    }
    case PropertyClass::DirPath:
        // Empty options leave out ShowDirsOnly, Qt's default here, so the dialog may list files
        // too. The directory is stored as chosen, without macros.
        text = QFileDialog::getExistingDirectory(parent, QStringLiteral("Locate Directory"), value->toString(),
                                                 QFileDialog::Options());
        ok = !text.isEmpty();
        break;
    case PropertyClass::Color: {
        const QColor colour = QColorDialog::getColor(propertyColor(*value), parent, cls->shortDescription());
        // A cancelled colour dialog returns an invalid colour.
        ok = colour.isValid();
        if (ok)
            text = qEncodeColor(colour);
        break;
    }
    case PropertyClass::Font:
    case PropertyClass::FixedPitchFont: {
        const bool fixedPitch = cls->type() == PropertyClass::FixedPitchFont;
        const QFont initial = propertyFont(*value, QFont());
        const QFont font = fontChooser()
                               ? fontChooser()(&ok, initial, fixedPitch, parent)
                               : QFontDialog::getFont(&ok, initial, parent, QString(),
                                                      fixedPitch ? QFontDialog::MonospacedFonts
                                                                 : QFontDialog::FontDialogOptions());
        if (ok)
            text = font.toString();
        break;
    }
    case PropertyClass::String:
    case PropertyClass::IntegerHex: {
        StringEditor editor(value, parent);
        ok = editor.exec() == QDialog::Accepted;
        text = editor.text();
        break;
    }
    case PropertyClass::Integer:
    case PropertyClass::IntegerRange: {
        IntegerEditor editor(value, parent);
        ok = editor.exec() == QDialog::Accepted;
        text = editor.text();
        break;
    }
    default: {
        // A registered editor takes precedence over the one of the property class. With neither,
        // ok stays false.
        PropertyEditor *editor = g_propertyEditors.value(cls->type(), nullptr);
        if (!editor)
            editor = cls->editor();
        if (!editor)
            return;
        // These editors are shared and outlive the call, so the text of an earlier use is replaced
        // before each run.
        editor->setText(value->toString());
        ok = editor->exec() == QDialog::Accepted;
        text = editor->text();
    }
    }
}
