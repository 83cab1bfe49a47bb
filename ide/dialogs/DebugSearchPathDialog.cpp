/*
 * Builds two dialogs: one edits the search paths and the source map, the other takes register
 * values for the debugger to locate from. The path dialog fills its editors in the constructor and
 * its accessors read them back, so the caller has to fetch the results itself. To delete one
 * mapping, the map editor changes its map first and then rebuilds the rows from it. The locate
 * dialog fills its rows from a Registers source, lets the user edit the second column, and on OK
 * parses the rows before it calls locate, so their order has to stay that of names().
 */
#include "ide/dialogs/DebugSearchPathDialog.h"

#include "debugger/symdbgif.h"
#include "expr/ExpressionType.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <vector>

namespace {

// The register names are not edited.
class ReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows of the locate list carry Qt::ItemIsEditable, which applies to a whole row, so the name
    // column is held fixed here: given a null editor, the view opens nothing.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

} // namespace

// ---- PathMapEdit ----

PathMapEdit::PathMapEdit(const PathMap &map, QWidget *parent, const char *name)
    : OmbrelListView(parent, name), m_map(map)
{
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Path"), QString(), QStringLiteral("Mapping")});
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        contextMenuRequested(itemAt(pos), viewport()->mapToGlobal(pos), columnAt(pos.x()));
    });
    update();
}

// Rebuilds the rows from m_map. It hides QWidget::update(), so a call through PathMapEdit does not
// schedule a repaint. Item pointers taken before the call are dead afterwards.
void PathMapEdit::update()
{
    clear();
    for (const PathMap::Entry &e : m_map.map()) {
        const QString target = e.to.isEmpty() ? QStringLiteral("[File does not exist]") : e.to.osPathQString();
        // Passing the last row as the predecessor keeps the map's order; on the empty list the
        // index is -1 and the predecessor null.
        new OmbrelListViewItem(this, topLevelItem(topLevelItemCount() - 1),
                               {e.from.osPathQString(), QStringLiteral("->"), target});
    }
    for (const PathMap::Root &r : m_map.roots())
        new OmbrelListViewItem(this, topLevelItem(topLevelItemCount() - 1),
                               {PathMap::pathText(r.first), QStringLiteral("->"), PathMap::pathText(r.second)});
    for (int c = 0; c < 3; ++c)
        resizeColumnToContents(c);
}

// Does nothing without a current row. The item must not be used after update(), which deletes it
// along with the other rows.
void PathMapEdit::deleteCurrentMapping()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    m_map.remove(Path(item->text(0)));
    update();
}

void PathMapEdit::deleteAllMappings()
{
    clear();
    m_map.clearAll();
}

void PathMapEdit::fillContextMenu(QMenu &menu, QTreeWidgetItem *item)
{
    if (item) {
        // The clicked row is made current because deleteCurrentMapping() works on the current one.
        // The action holds the item's pointer, so it must be triggered before the rows are next
        // rebuilt.
        menu.addAction(QStringLiteral("&Delete Mapping"), this, [this, item] {
            setCurrentItem(item);
            deleteCurrentMapping();
        });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("Delete &All Mappings"), this, &PathMapEdit::deleteAllMappings);
}

void PathMapEdit::contextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int)
{
    // exec() blocks until the menu closes, so the menu can live on the stack and the item captured
    // by its action is used while this call is still running.
    OmbrelPopupMenu menu(this);
    fillContextMenu(menu, item);
    menu.exec(pos);
}

void PathMapEdit::keyPressEvent(QKeyEvent *event)
{
    // The base class handles the key first, so Delete acts on whatever row is current after that.
    OmbrelListView::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete)
        deleteCurrentMapping();
}

// ---- QPathListEdit ----

QPathListEdit::QPathListEdit(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_editor(new QPlainTextEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_title);
    layout->addWidget(m_editor);
    m_title->hide();
    m_editor->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_editor->setLineWidth(1);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    setFocusProxy(m_editor);
}

// The label stays hidden until a title is set. As the editor is its buddy, an ampersand in the
// text gives a shortcut that focuses the editor.
void QPathListEdit::setTitle(const QString &text)
{
    m_title->setText(text);
    m_title->setBuddy(m_editor);
    m_title->show();
}

QString QPathListEdit::title() const
{
    return m_title->text();
}

void QPathListEdit::setPathList(const QStringList &paths)
{
    m_editor->setPlainText(paths.join(QLatin1Char('\n')));
}

QStringList QPathListEdit::pathList() const
{
    // Nothing is trimmed: the lines "/a", an empty one and " /b" give "/a" and " /b", the latter
    // with its leading space.
    return m_editor->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// ---- DebugSearchPathDialog ----

DebugSearchPathDialog::DebugSearchPathDialog(const QStringList &globalPath, const QStringList &sessionPath,
                                             const PathMap &sessionMap, bool useLikely, QWidget *parent,
                                             const char *name)
    : OmbrelDialog(parent, name ? name : "Debug Search Dialog", true, "Debug Search Dialog", QSize(520, 480))
{
    setWindowTitle(QStringLiteral("Debug Search Paths"));
    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    m_global = new QPathListEdit(mainPart());
    m_global->setTitle(QStringLiteral("&Global Search Path:"));
    m_global->setPathList(globalPath);
    layout->addWidget(m_global, 1);
    layout->addSpacing(20);
    m_session = new QPathListEdit(mainPart());
    m_session->setTitle(QStringLiteral("Project &Session Search Path:"));
    m_session->setPathList(sessionPath);
    layout->addWidget(m_session, 1);
    layout->addSpacing(20);
    auto *mapLabel = new QLabel(QStringLiteral("Project Session File &Map:"), mainPart());
    layout->addWidget(mapLabel);
    layout->addSpacing(3);
    m_mapEdit = new PathMapEdit(sessionMap, mainPart(), "debug-search-path-map:flat");
    m_mapEdit->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_mapEdit->setLineWidth(1);
    mapLabel->setBuddy(m_mapEdit);
    m_mapEdit->setMinimumHeight(120);
    // Stretch factors 1, 1 and 2 give the map about as much spare height as both path lists
    // together.
    layout->addWidget(m_mapEdit, 2);

    auto *options = new QHBoxLayout(optionPart());
    options->setContentsMargins(10, 4, 10, 4);
    m_likely = new QCheckBox(QStringLiteral("Use matching root directories"), optionPart());
    m_likely->setChecked(useLikely);
    options->addWidget(m_likely);
    options->addStretch(1);

    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);
}

bool DebugSearchPathDialog::useLikely() const
{
    return m_likely->isChecked();
}

// ---- DebugLocateDialog ----

namespace {

// The debugger's registers: "@name" is its notation for a register.
class DebuggerRegisters : public DebugLocateDialog::Registers
{
public:
    // The debugger is not owned and has to outlive the dialog that holds this adapter.
    explicit DebuggerRegisters(SymbolicDebuggerInterface *debugger) : m_debugger(debugger) {}
    QStringList names() override { return m_debugger->getLocateContext(); }
    QString value(const QString &name) override
    {
        ExpressionType value;
        // A register that cannot be evaluated shows an empty cell. parseValue() refuses empty
        // text, so OK does not go through until the user has typed a number there.
        if (!m_debugger->evaluateExpression(ExpressionContext(), QLatin1Char('@') + name, value))
            return QString();
        return value.toStr(16, true, false, nullptr);
    }
    void locate(unsigned *values) override { m_debugger->locate(values); }

private:
    SymbolicDebuggerInterface *m_debugger;
};

} // namespace

// m_registers is initialised from m_own, which works because the class declares m_own first. With
// a null debugger both are null and the list stays empty.
DebugLocateDialog::DebugLocateDialog(SymbolicDebuggerInterface *debugger, QWidget *parent)
    : QDialog(parent), m_own(debugger ? std::make_unique<DebuggerRegisters>(debugger) : nullptr),
      m_registers(m_own.get())
{
    build();
}

DebugLocateDialog::DebugLocateDialog(Registers *registers, QWidget *parent)
    : QDialog(parent), m_registers(registers)
{
    build();
}

DebugLocateDialog::~DebugLocateDialog() = default;

// Both constructors call this once m_registers is set, since the rows are filled from it.
void DebugLocateDialog::build()
{
    setModal(true);
    setWindowTitle(QStringLiteral("Debug Locate"));
    setMinimumSize(450, 350);
    auto *layout = new QVBoxLayout(this);
    m_list = new OmbrelListView(this, "debug-locate-list:flat");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Register"), QStringLiteral("Value")});
    // The values go to the debugger in row order: the rows stay in its order.
    m_list->setSortingEnabled(false);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    m_list->setItemDelegateForColumn(0, new ReadOnlyDelegate(m_list));
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DebugLocateDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Stopping only here leaves a dialog without a source complete, with an empty list and
    // connected buttons.
    if (!m_registers)
        return;
    for (const QString &name : m_registers->names()) {
        auto *item = new OmbrelListViewItem(m_list, m_list->topLevelItem(m_list->topLevelItemCount() - 1),
                                            {name, m_registers->value(name)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_list->resizeColumnToContents(0);
}

// Base 0 lets the prefix choose the base: "0x1F" gives 31, "010" gives 8 and "10" gives 10.
// Parsing in 64 bits lets "0x100000000" be refused instead of being cut to 0. The output is
// written only on success.
bool DebugLocateDialog::parseValue(const QString &text, unsigned &value)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok, 0);
    if (!ok || v > 0xffffffffull)
        return false;
    value = unsigned(v);
    return true;
}

void DebugLocateDialog::accept()
{
    // The values are collected first, so a bad entry in the last row is found before the debugger
    // has been given anything.
    std::vector<unsigned> values;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        unsigned v = 0;
        if (!parseValue(item->text(1), v)) {
            m_list->setCurrentItem(item);
            OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, windowTitle(), QStringLiteral("Bad register value"),
                                    QStringLiteral("The value '%1' of %2 is not a number.")
                                        .arg(item->text(1), item->text(0)),
                                    OmbrelDialog::Ok | OmbrelDialog::Default);
            return;
        }
        values.push_back(v);
    }
    // locate() gets no count, so the array must hold one entry for each name; each row contributes
    // one. An empty list skips the call and the dialog just closes.
    if (m_registers && !values.empty())
        m_registers->locate(values.data());
    QDialog::accept();
}
