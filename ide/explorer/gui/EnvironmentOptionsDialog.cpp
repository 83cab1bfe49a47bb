/*
 * Shows the global settings as one page per entry of g_globalPropertySettings, followed by the
 * colour scheme page. A settings page is either a filterable property list or a sheet of labelled
 * editors, with a description box below. The search field in the header drives the filter of all
 * settings pages at once. On acceptance the dialog searches its own widgets for property acceptors
 * and has each one write its value; on rejection that step is left out. Both ways of closing
 * record the current page in a static, which showLastPage() uses.
 */
#include "ide/explorer/gui/EnvironmentOptionsDialog.h"

#include "ide/explorer/gui/EditorColorSchemeOptions.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

// Lasts for the run of the program and is shared by all instances; until a dialog has been closed,
// it names the page to open first.
QString EnvironmentOptionsDialog::s_lastPage = QStringLiteral("Environment");

namespace {

// When set, answers in place of the context menu, so that no menu has to be opened; an empty
// function brings the menu back.
std::function<bool()> s_defaultChooser;

void baseBackground(QWidget *widget)
{
    QPalette p = widget->palette();
    // Turns the window colour into the one used behind text entry, so the widget looks like part
    // of the list or form. The fill must be switched on as well, because a child widget does not
    // paint its background by default.
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// Passes right presses on to the page, which offers "Set to default value".
class RightButtonFilter : public QObject
{
public:
    RightButtonFilter(PropertyListView *view, std::function<void(QTreeWidgetItem *, const QPoint &)> handler)
        : QObject(view), m_view(view), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            auto *e = static_cast<QContextMenuEvent *>(event);
            // The filter sits on the viewport, so the event position is already in the coordinates
            // itemAt() expects. The item is null when the point lies below the last row.
            m_handler(m_view->itemAt(e->pos()), e->globalPos());
            // Consumes the event, so the view does not handle it a second time; everything else
            // passes through.
            return true;
        }
        return false;
    }

private:
    PropertyListView *m_view;
    std::function<void(QTreeWidgetItem *, const QPoint &)> m_handler;
};

} // namespace

PropertySheet::PropertySheet(QWidget *parent) : QFrame(parent) {}

// Lays out one row per property under a title per group. Call it once per sheet, since it installs
// the widget's layout and a widget can have only one.
void PropertySheet::addPropertyList(PropertyValueList *properties, const QString &pageFilter)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(5);
    grid->setColumnMinimumWidth(0, 25);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 100);
    if (!properties)
        return;
    const auto passes = [&pageFilter](PropertyValue *v) {
        // Values that are null or have no class are skipped; an empty filter lets every page
        // through.
        return v && v->propertyClass() && (pageFilter.isEmpty() || v->propertyClass()->page() == pageFilter);
    };
    // Groups appear in the order in which they are first met. Properties of groups A, B, A give
    // the titles A and B, with the third property placed under A.
    QStringList groups;
    for (PropertyValue *v : std::as_const(*properties))
        if (passes(v) && !groups.contains(v->propertyClass()->group()))
            groups << v->propertyClass()->group();
    int row = 0;
    for (int g = 0; g < groups.size(); ++g) {
        // The extra height sits above the title, which is aligned to the bottom of its row, and so
        // separates it from the previous group.
        if (g > 0)
            grid->setRowMinimumHeight(row, 50);
        auto *title = new QLabel(groups[g], this);
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.3);
        title->setFont(f);
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, QColor(0, 128, 0));
        title->setPalette(p);
        // The title spans columns 0 and 1 while property labels start in column 1, so the 25-pixel
        // column 0 indents them.
        grid->addWidget(title, row, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
        ++row;
        for (PropertyValue *v : std::as_const(*properties)) {
            if (!passes(v) || v->propertyClass()->group() != groups[g])
                continue;
            PropertyClass *cls = v->propertyClass();
            QWidget *editor = nullptr;
            Qt::Alignment labelAlign = Qt::AlignRight | Qt::AlignVCenter;
            switch (cls->type()) {
            case PropertyClass::Boolean:
                editor = new BooleanCheckBoxPropertyAcceptor(this, v);
                break;
            case PropertyClass::Integer:
            case PropertyClass::IntegerRange:
                // The last argument is the number base: 10 here, 16 for the hexadecimal type
                // below.
                editor = new IntegerSpinBoxPropertyAcceptor(this, v, 10);
                break;
            case PropertyClass::IntegerHex:
                editor = new IntegerSpinBoxPropertyAcceptor(this, v, 16);
                break;
            case PropertyClass::String:
            case PropertyClass::FileName:
            case PropertyClass::ProjFileName:
            case PropertyClass::DirPath:
                editor = new StringLineEditPropertyAcceptor(this, v);
                editor->setMinimumWidth(400);
                break;
            case PropertyClass::StringList:
            case PropertyClass::DirPathList: {
                auto *e = new StringListEditPropertyAcceptor(this, v);
                e->setFrameStyle(QFrame::Box | QFrame::Plain);
                e->setLineWidth(1);
                e->setMinimumWidth(400);
                editor = e;
                // The list editor is several lines high, so its label is aligned with the top
                // instead of the middle.
                labelAlign = Qt::AlignRight | Qt::AlignTop;
                break;
            }
            case PropertyClass::Enumeration:
                // An enumeration without values still gets its label, but no editor.
                if (!cls->enumerates().isEmpty())
                    editor = new StringComboBoxPropertyAcceptor(this, v);
                break;
            default:
                // Applies to the loop, not the switch, so row is not advanced and no gap is left
                // in the grid.
                continue; // colours, fonts and custom values have no row
            }
            grid->addWidget(new QLabel(cls->shortDescription() + QStringLiteral(":  "), this), row, 1, labelAlign);
            if (editor)
                grid->addWidget(editor, row, 2, Qt::AlignLeft);
            ++row;
        }
    }
    // The empty row after the last one takes all spare height and keeps the others at the top. Two
    // groups with 2 and 1 properties use rows 0 to 2 and 3 to 4, so row 5 stretches.
    grid->setRowStretch(row, 100);
}

void EnvironmentPropertyOptionsWidget::setMenuChooser(std::function<bool()> chooser)
{
    s_defaultChooser = std::move(chooser);
}

// Builds either the property list or the scrolled sheet. m_view is set only in list form, and the
// other methods test it to tell the two apart.
EnvironmentPropertyOptionsWidget::EnvironmentPropertyOptionsWidget(QWidget *parent, const char *name,
                                                                   PropertyValueList *properties,
                                                                   const QString &pageFilter, bool listForm)
    : QWidget(parent), m_pageFilter(pageFilter), m_properties(properties)
{
    setObjectName(QString::fromUtf8(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (listForm) {
        m_view = new PropertyListView(this, "environment-options-property-view");
        m_view->setItemMargin(1);
        m_view->setCompactView(false);
        m_view->setGroupedProperties(properties, nullptr, pageFilter, QString());
        m_view->header()->setStretchLastSection(true);
        m_view->header()->resizeSection(0, 240);
        layout->addWidget(m_view, 100);
    } else {
        auto *scroll = new QScrollArea(this);
        baseBackground(scroll);
        baseBackground(scroll->viewport());
        scroll->setFrameStyle(QFrame::Box | QFrame::Plain);
        scroll->setLineWidth(1);
        auto *sheet = new PropertySheet(scroll->viewport());
        baseBackground(sheet);
        // The sheet gets its layout and rows before the scroll area takes it over, so that it is
        // sized and shown with its content.
        sheet->addPropertyList(properties, pageFilter);
        scroll->setWidget(sheet);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll, 100);
    }
    m_description = new OmbrelLabel(this, "DescriptionLabel");
    baseBackground(m_description);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserves two lines of text plus 20 pixels: a font height of 15 gives 50.
    m_description->setMinimumHeight(2 * fontMetrics().height() + 20);
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    m_description->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_description->setLineWidth(1);
    m_description->setMargin(1);
    m_description->setScaledContents(false);
    layout->addWidget(m_description, 0);
    // Comes after the label is created, because propertySelected() writes to it. The direct call
    // fills the box for the initial state, for which no signal arrives.
    if (m_view) {
        connect(m_view, &PropertyListView::selectionChanged, this, &EnvironmentPropertyOptionsWidget::propertySelected);
        m_view->viewport()->installEventFilter(new RightButtonFilter(m_view, [this](QTreeWidgetItem *item, const QPoint &p) {
            onRightButtonPressed(item, p, 0);
        }));
        propertySelected(m_view->currentItem());
    } else {
        propertySelected(nullptr);
    }
}

// Regroups the list with the search text added to the page filter. A page in sheet form ignores
// the search.
void EnvironmentPropertyOptionsWidget::setPropertyFilter(const QString &text)
{
    if (m_view)
        m_view->setGroupedProperties(m_properties, nullptr, m_pageFilter, text);
}

void EnvironmentPropertyOptionsWidget::propertySelected(QTreeWidgetItem *)
{
    // Reads the view's current item instead of the argument, so it can be called with null as
    // well.
    auto *row = m_view ? PropertyListViewItem::fromItem(m_view->currentItem()) : nullptr;
    if (row && row->propertyValue() && row->propertyValue()->propertyClass()) {
        PropertyClass *cls = row->propertyValue()->propertyClass();
        // The box shows rich text: the short description is escaped and appears literally, while
        // the long one is inserted as it is, so markup in it takes effect.
        m_description->setText(QStringLiteral("<b>") + cls->shortDescription().toHtmlEscaped() + QStringLiteral("</b><p>")
                               + cls->longDescription());
    } else {
        m_description->setText(QStringLiteral("<b>(No Property)</b>"));
    }
}

void EnvironmentPropertyOptionsWidget::onRightButtonPressed(QTreeWidgetItem *, const QPoint &point, int)
{
    // Works on the current row, not on the item passed in; without a current property no menu
    // opens.
    auto *row = m_view ? PropertyListViewItem::fromItem(m_view->currentItem()) : nullptr;
    if (!row || !row->propertyValue())
        return;
    bool chosen = false;
    if (s_defaultChooser) {
        chosen = s_defaultChooser();
    } else {
        OmbrelPopupMenu menu(this);
        menu.insertItem(QStringLiteral("Set to default value"), 0);
        // exec() returns null when the menu is dismissed. With a single entry, any other result
        // means that entry.
        chosen = menu.exec(point) != nullptr;
    }
    if (chosen) {
        // Resets the value itself at once, without waiting for the dialog to be accepted; the
        // repaint then shows the new value.
        row->propertyValue()->setToDefault();
        row->repaint();
    }
}

EnvironmentOptionsDialog::EnvironmentOptionsDialog(QWidget *parent, bool withPages)
    : PageDialog(parent, "$ide_environment_options_dialog", Qt::Horizontal, true, true, "Environment Options Dialog",
                 QSize(600, 500))
{
    setWindowTitle(QStringLiteral("Options"));
    QWidget *header = headerPart();
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 10, 10, 10);
    auto *title = new QLabel(QStringLiteral("Environment Settings"), header);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    title->setFont(f);
    headerLayout->addWidget(title);
    headerLayout->addStretch(100);
    m_search = new SearchBox(header, nullptr, SearchBox::ClearButton);
    m_search->setDescription(QStringLiteral("Search Settings"));
    m_search->setFixedWidth(150);
    headerLayout->addWidget(m_search);
    // Leaves the header and search field but no pages, neither the settings pages nor the colour
    // schemes.
    if (!withPages)
        return;
    // QMap iterates in ascending order of page name.
    for (auto it = g_globalPropertySettings.cbegin(); it != g_globalPropertySettings.cend(); ++it) {
        // The temporary UTF-8 text lives until the end of this statement, which is long enough
        // because the constructor copies it into the object name. The list form is needed for the
        // search to have an effect.
        auto *page = new EnvironmentPropertyOptionsWidget(widgetStack(), it.key().toUtf8().constData(), it.value(),
                                                          QString(), true);
        addPage(it.key(), page);
        connect(m_search->lineEdit(), &QLineEdit::textChanged, page, &EnvironmentPropertyOptionsWidget::setPropertyFilter);
    }
    // Not connected to the search field. Without an environment the page gets a null setting,
    // starts from the first built-in scheme and writes nothing on accept.
    addPage(QStringLiteral("Color Schemes"),
            new EditorColorSchemeOptions(widgetStack(), environment ? environment->textEditorColorScheme : nullptr));
}

EnvironmentOptionsDialog::~EnvironmentOptionsDialog() = default;

// Call it once the pages have been added, as it selects by page name.
void EnvironmentOptionsDialog::showLastPage()
{
    setCurrentPage(s_lastPage);
}

void EnvironmentOptionsDialog::accept()
{
    s_lastPage = currentPage();
    OmbrelDialog::accept();
    // The class's own update(), which writes the settings; it is not a request to repaint.
    update();
}

// Remembers the page just as accept() does but skips update(), so values still held in the
// acceptors are dropped.
void EnvironmentOptionsDialog::reject()
{
    s_lastPage = currentPage();
    OmbrelDialog::reject();
}

void EnvironmentOptionsDialog::update()
{
    // Only the dialog's own widgets: another dialog's acceptors are not this dialog's to apply.
    m_acceptors.clear();
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets)
        if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(w))
            m_acceptors << acceptor;
    // Runs after the search is complete, so no accept() is called while widgets are still being
    // collected.
    for (PropertyAcceptorInterface *acceptor : std::as_const(m_acceptors))
        acceptor->accept();
}
