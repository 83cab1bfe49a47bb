// The IDE editor's right-button menus (the margin menu, the main menu with its "Options"
// submenu, the "See" object menu) and the mini toolbar shown after a mouse selection.
#include "ide/editor/OmbrelCodeEdit.h"

#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEditPrivate.h"
#include "ide/editor/clang/ClangNavigation.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QSlider>
#include <QWidgetAction>

namespace {

// One toolbar serves every editor, so the pointer is file-wide. The toolbar deletes itself on
// close, and the QPointer then turns null on its own, which is why nothing here resets it by hand.
QPointer<QWidget> s_miniPalette;

// Closes the mini toolbar on the editor's next key, click, wheel turn or loss of focus: the
// toolbar is no popup window (one would take the keyboard from the editor on X11).
class MiniPaletteCloser : public QObject
{
public:
    // The closer is a child of the toolbar and is freed along with it; Qt drops the event filter
    // of a destroyed object, so the editor needs no explicit removal.
    MiniPaletteCloser(QWidget *palette, QWidget *editor) : QObject(palette), m_palette(palette)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::FocusOut:
        case QEvent::Hide:
            if (m_palette)
                m_palette->close();
            break;
        default:
            break;
        }
        // False lets the event go on to the editor: the key that closes the toolbar is still typed
        // and the click still moves the caret.
        return false;
    }

private:
    QPointer<QWidget> m_palette;
};

// Gives null both when no action has this name and when the action found is not an OmbrelAction,
// so callers test the result before use.
OmbrelAction *command(const char *name)
{
    return qobject_cast<OmbrelAction *>(Actions::find(QString::fromLatin1(name)));
}

// A name without an action is passed over silently, so a menu or toolbar simply comes out shorter.
void add(QWidget *menu, const char *name)
{
    if (OmbrelAction *a = command(name))
        a->addTo(menu);
}

// The actions whose labels carry the current text or word while the main menu is open.
constexpr const char *textArgumentActions[] = {"DebugQuickWatch", "DebugAddToWatch", "DebugRemoveFromWatch",
                                               "ToolFindInFiles", "SetExpressionBreakpoint"};
constexpr const char *wordArgumentActions[] = {"EditFindInDocument", "EditFindInProject", "EditFindInSolution",
                                               "EditFindWithGoogle"};

// Empty text stays empty instead of becoming a pair of quotes, because the main menu tests the
// quoted result with isEmpty() to decide which sections to show. For example, foo becomes "foo"
// with its quotes.
QString quoted(const QString &text)
{
    return text.isEmpty() ? QString() : QLatin1Char('"') + text + QLatin1Char('"');
}

// The role alone paints nothing; a child widget fills its background with it only when
// autoFillBackground is on.
void baseBackground(QWidget *w)
{
    w->setBackgroundRole(QPalette::Base);
    w->setAutoFillBackground(true);
}

// A submenu holding one strip of widgets.
QMenu *stripMenu(QMenu *parent, const QString &title, WidgetStrip *&strip)
{
    // The menu, strip and action all hang under the parent menu and are deleted with it. The strip
    // goes back through the reference parameter, still empty, for the caller to fill.
    QMenu *menu = parent->addMenu(title);
    strip = new WidgetStrip(menu);
    auto *holder = new QWidgetAction(menu);
    holder->setDefaultWidget(strip);
    menu->addAction(holder);
    return menu;
}

OmbrelToolButton *stripButton(WidgetStrip *strip, const QIcon &icon, QObject *context, std::function<void()> clicked)
{
    auto *b = new OmbrelToolButton(strip);
    b->setIcon(icon);
    b->setAutoRaise(true);
    // With context as the receiver, the connection ends when either the button or the context
    // object is destroyed, so the callback may capture the context.
    QObject::connect(b, &QToolButton::clicked, context, std::move(clicked));
    strip->addWidget(b);
    return b;
}

QSlider *stripSlider(WidgetStrip *strip, int low, int high, int page, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, strip);
    slider->setMinimumSize(100, 20);
    // The range is set before the value, so QSlider clamps the value to it: 40 in a range of 6 to
    // 36 shows as 36. Callers connect valueChanged only after this returns, so the starting value
    // triggers no change in the editor.
    slider->setRange(low, high);
    slider->setPageStep(page);
    slider->setValue(value);
    strip->addWidget(slider);
    return slider;
}

// Prefers the icon of the registered action; the fallback pixmap serves when the action is absent
// or has no icon. A null fallback gives an empty icon.
QIcon actionIcon(const char *name, QPixmap *fallback)
{
    if (OmbrelAction *a = command(name); a && !a->icon().isNull())
        return a->icon();
    return fallback ? QIcon(*fallback) : QIcon();
}

} // namespace

QWidget *OmbrelCodeEdit::miniPalette()
{
    return s_miniPalette;
}

void OmbrelCodeEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // The x position is relative to the editor widget. With a margin 40 pixels wide, a click at x
    // 39 opens the margin menu and one at x 40 the main menu.
    if (event->x() < marginWidth())
        marginContextMenuEvent(event);
    else
        mainContextMenuEvent(event);
}

void OmbrelCodeEdit::marginContextMenuEvent(QContextMenuEvent *event)
{
    // This menu lives on the stack, so runMenu must not return before the menu is finished with.
    OmbrelPopupMenu menu(this, "CodeEditMarginMenu");
    if (guiBuilder)
        guiBuilder->populate(&menu, QStringLiteral("CodeEditMarginMenu"));
    menu.removeAccelerators();
    runMenu(&menu, mapToGlobal(event->pos()));
}

void OmbrelCodeEdit::populateObjectMenu()
{
    if (!m_index)
        return;
    // The lookup reads m_unit, so the indexing requested here is waited for first. This blocks the
    // menu from opening until the index thread is done.
    indexFile();
    waitForIndexThread();
    m_objectMenu->clear();
    // The caret counts lines and columns from zero and the lookup from one, hence the added ones.
    // A negative result means there is no item to show, and the menu then stays empty and is left
    // out of the main menu.
    const int kind = cursorKindAt(m_unit, canonicalFileName(), caret().line + 1, caret().column + 1);
    if (kind >= 0)
        m_objectMenu->insertItem(QStringLiteral("Item = %1").arg(kind));
}

void OmbrelCodeEdit::mainContextMenuEvent(QContextMenuEvent *event)
{
    // Both strings are taken once, before the menu opens, and decide the labels as well as the
    // sections below.
    const QString text = quoted(getCurrentText());
    const QString word = quoted(currentWord());
    for (const char *name : textArgumentActions) {
        // The actions are shared with other menus and toolbars, so the argument set here is only
        // on loan: it is cleared again after the menu closes. Empty text leaves the label as it
        // was.
        if (OmbrelAction *a = command(name); a && !text.isEmpty())
            a->setArgument(text);
    }
    for (const char *name : wordArgumentActions) {
        if (OmbrelAction *a = command(name); a && !word.isEmpty())
            a->setArgument(word);
    }
    auto *m = new OmbrelPopupMenu(this, "CodeEditMenu");
    // Has to run before the count is tested, since the object menu, unlike the include and
    // function menus, is not filled by an aboutToShow handler.
    populateObjectMenu();
    if (m_objectMenu->count() > 0) {
        QAction *see = m->addMenu(m_objectMenu);
        see->setText(QStringLiteral("See '%1'").arg(text));
    }
    add(m, "EditGoToDefinition");
    m->addMenu(m_includeFilesMenu)->setText(QStringLiteral("Go to &Included File"));
    m->addMenu(m_gotoFunctionMenu)->setText(QStringLiteral("Go to &Function"));
    m->addSeparator();
    add(m, "BreakpointToggle");
    connect(m->addAction(QStringLiteral("Edit Breakpoint")), &QAction::triggered, this, &OmbrelCodeEdit::editBreakpoint);
    add(m, "BreakpointToggleEnable");
    if (!word.isEmpty()) {
        m->addSeparator();
        for (const char *name : {"EditFindInDocument", "EditFindInProject", "EditFindInSolution"})
            add(m, name);
    }
    const int state = OmbrelCodeEditServices::window().windowState();
    if (state == 3) {
        m->addSeparator();
        for (const char *name : {"Debug.RunToCursor", "Debug.SetNextStatement", "Debug.ShowNextStatement"})
            add(m, name);
    }
    if (!text.isEmpty()) {
        m->addSeparator();
        // States 2 and 3 offer four commands on the current text, any other state only the two
        // that add a watch or set an expression breakpoint.
        if (state == 2 || state == 3) {
            for (const char *name : {"DebugQuickWatch", "DebugAddToWatch", "SetExpressionBreakpoint", "DebugLocateMemory"})
                add(m, name);
        } else {
            for (const char *name : {"DebugAddToWatch", "SetExpressionBreakpoint"})
                add(m, name);
        }
    }
    addContextMenuExtras(m);
    CodeEditSourceControl &scc = OmbrelCodeEditServices::sourceControl();
    // The submenu appears only if source control is active and its selected element is this
    // editor's file. Check-out and its undo depend on one capability and so come and go together.
    if (scc.active() && scc.selectedElementIs(filePath())) {
        auto *sub = new OmbrelPopupMenu(m, "SourceControlMenu");
        add(sub, "SourceControlGetLatest");
        if (scc.supportsCheckOut())
            add(sub, "SourceControlCheckOut");
        add(sub, "SourceControlCheckIn");
        if (scc.supportsCheckOut())
            add(sub, "SourceControlUndoCheckOut");
        sub->addSeparator();
        add(sub, "SourceControlAddToSourceControl");
        sub->addSeparator();
        add(sub, "SourceControlShowDiffs");
        sub->removeAccelerators();
        m->addSeparator();
        m->addMenu(sub)->setText(QStringLiteral("Source Control"));
    }
    m->addSeparator();
    add(m, "ToolCheckSyntax");
    connect(m->addAction(QStringLiteral("Compare To Dis&k Copy")), &QAction::triggered, this, &OmbrelCodeEdit::compareToDisk);
    m->addSeparator();
    for (const char *name : {"EditCut", "EditCopy", "EditPaste"}) {
        if (OmbrelAction *a = command(name))
            a->addWithLabelTo(m, false);
    }
    m->addSeparator();

    // Options.
    auto *o = new OmbrelPopupMenu(m, "CodeEditOptionsMenu");
    o->setTitle(QStringLiteral("Option&s"));
    add(o, "EditToggleVisibleWhitespace");
    if (guiBuilder && environment) {
        // The casts give both properties one common type, which a braced list in a range-based for
        // requires. Each pointer is tested on its own, so one may be null without losing the
        // other.
        for (PropertyValue *v : {static_cast<PropertyValue *>(environment->textEditorSpellChecking),
                                 static_cast<PropertyValue *>(environment->textEditorColumnModeTab)}) {
            if (v)
                guiBuilder->addPropertyToWidget(o, v, QString());
        }
    }
    o->addSeparator();
    WidgetStrip *strip = nullptr;
    stripMenu(o, QStringLiteral("&Text Size"), strip);
    stripButton(strip, actionIcon("EditDecreaseTextSize", getEditDecreaseTextSizePixmap()), this, [this] { decreaseTextSize(); });
    strip->addSpacing(2);
    // The font's size may be fractional while the slider holds whole points: 10.5 is shown as 11.
    // As the connection follows on the next line, opening the menu does not round the editor's
    // font.
    QSlider *textSlider = stripSlider(strip, 6, 36, 3, qRound(font().pointSizeF()));
    connect(textSlider, &QSlider::valueChanged, this, &OmbrelCodeEdit::setFontSize);
    strip->addSpacing(2);
    stripButton(strip, actionIcon("EditIncreaseTextSize", getEditIncreaseTextSizePixmap()), this, [this] { increaseTextSize(); });
    strip->addSeparator();
    auto *save = new OmbrelToolButton(strip);
    save->setText(QStringLiteral("Save"));
    save->setToolButtonStyle(Qt::ToolButtonTextOnly);
    save->setAutoRaise(true);
    save->setToolTip(QStringLiteral("Make text size change permanent"));
    connect(save, &QToolButton::clicked, this, [this] { saveTextSize(); });
    strip->addWidget(save);
    // Runs after the last widget is added, because findChildren sees only those already in the
    // strip. It does not return the strip itself, which is painted separately.
    for (QWidget *w : strip->findChildren<QWidget *>())
        baseBackground(w);
    baseBackground(strip);
    // Hands the slider to the editor for as long as the menu exists; the end of this method takes
    // it back with a null pointer.
    setTextSizeSlider(textSlider);

    // The strip variable now points to the second submenu's strip. The callbacks above capture
    // only the editor, so reusing it does not affect them.
    stripMenu(o, QStringLiteral("Ta&b Size"), strip);
    stripButton(strip, QIcon(*getActionCollapsePixmap()), this, [this] { decreaseTabSize(); });
    strip->addSpacing(2);
    QSlider *tabSlider = stripSlider(strip, 2, 16, 1, tabSize());
    connect(tabSlider, &QSlider::valueChanged, this, &OmbrelCodeEdit::setTabSize);
    strip->addSpacing(2);
    stripButton(strip, QIcon(*getActionExpandPixmap()), this, [this] { increaseTabSize(); });
    for (QWidget *w : strip->findChildren<QWidget *>())
        baseBackground(w);
    baseBackground(strip);
    setTabSizeSlider(tabSlider);

    QMenu *syntax = o->addMenu(QStringLiteral("Syntax &Highlighting"));
    QAction *none = syntax->addAction(QStringLiteral("&None"));
    none->setCheckable(true);
    // A null parser means no highlighting, so exactly then "None" carries the check mark.
    none->setChecked(!parser());
    connect(none, &QAction::triggered, this, [this] { setSyntaxHighlight(NoSyntaxHighlight); });
    const QStringList descriptions = registeredParserDescriptions();
    for (int i = 0; i < descriptions.size(); ++i) {
        QAction *a = syntax->addAction(descriptions.at(i));
        a->setCheckable(true);
        a->setChecked(parser() && parserForDescription(descriptions.at(i)) == parser());
        // The position in the description list is what gets passed on, so setSyntaxHighlight must
        // count parsers in the same order as registeredParserDescriptions.
        connect(a, &QAction::triggered, this, [this, i] { setSyntaxHighlight(i); });
    }

    QMenu *encoding = o->addMenu(QStringLiteral("Text Encoding"));
    const QStringList codecs = knownCodecList();
    for (int i = 0; i < codecs.size(); ++i) {
        QAction *a = encoding->addAction(codecs.at(i));
        a->setCheckable(true);
        a->setChecked(codecs.at(i) == codecName());
        // As with the parsers, the index refers to the order of knownCodecList, while the check
        // mark goes by the codec's name.
        connect(a, &QAction::triggered, this, [this, i] { setTextCodecByIndex(i); });
    }

    QMenu *endings = o->addMenu(QStringLiteral("Line &Endings"));
    const struct {
        const char *text;
        // The order of the rows is significant: the row number is compared with lineEnding(), so
        // CR LF must be 0, LF 1 and CR 2. The tab in each label puts the part after it in the
        // menu's shortcut column.
        void (CodeEdit::*slot)();
    } lineEndings[] = {{"&Windows\t(CR, LF)", &CodeEdit::setLineEndingCRLF},
                       {"&Unix\t(LF)", &CodeEdit::setLineEndingLF},
                       {"&OS-9\t(CR)", &CodeEdit::setLineEndingCR}};
    for (int mode = 0; mode < 3; ++mode) {
        QAction *a = endings->addAction(QString::fromLatin1(lineEndings[mode].text));
        a->setCheckable(true);
        a->setChecked(lineEnding() == mode);
        connect(a, &QAction::triggered, this, lineEndings[mode].slot);
    }
    o->addSeparator();
    add(o, "EditProperties");
    m->addMenu(o);

    o->removeAccelerators();
    m->removeAccelerators();
    // Returns only when the menu is done. The cleanup below relies on this, as it deletes the menu
    // and clears the borrowed labels.
    runMenu(m, mapToGlobal(event->pos()));
    // The include, function and object menus belong to the editor and outlive this one.
    for (QAction *a : m->actions()) {
        // actions() returns a copy of the list, so taking entries out of the menu does not disturb
        // the loop.
        if (QMenu *sub = a->menu(); sub && (sub == m_includeFilesMenu || sub == m_gotoFunctionMenu || sub == m_objectMenu))
            m->removeAction(a);
    }
    delete m;
    for (const char *name : textArgumentActions) {
        if (OmbrelAction *a = command(name))
            a->setArgument(QString());
    }
    for (const char *name : wordArgumentActions) {
        if (OmbrelAction *a = command(name))
            a->setArgument(QString());
    }
    // Both sliders were deleted along with the menu, so the editor must drop its pointers to them
    // before anything changes the text or tab size again.
    setTextSizeSlider(nullptr);
    setTabSizeSlider(nullptr);
}

void OmbrelCodeEdit::showMiniPalette(const QPoint &point)
{
    if (!environment || !environment->textEditorMiniToolbar || !environment->textEditorMiniToolbar->toBool())
        return;
    // Only one toolbar is shown at a time, whichever editor opened the last one.
    if (s_miniPalette)
        s_miniPalette->close();
    // Without a parent the strip is a top-level window that nobody owns; WA_DeleteOnClose is what
    // frees it. ShowWithoutActivating keeps the editor's window active while it appears.
    auto *strip = new WidgetStrip(nullptr, "EditorHUD", Qt::ToolTip | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    strip->setAttribute(Qt::WA_DeleteOnClose);
    strip->setAttribute(Qt::WA_ShowWithoutActivating);
    strip->setMargin(2);
    strip->setFrameStyle(QFrame::Box | QFrame::Plain);
    strip->setLineWidth(1);
    baseBackground(strip);
    const CodeEditSelection sel = selection();
    QList<const char *> names;
    if (sel.isValid() && sel.first.line != sel.second.line) {
        names = {"EditIndent", "EditOutdent", "EditComment", "HTMLBold", "HTMLItalic", "HTMLUnderline"};
    } else {
        const int state = OmbrelCodeEditServices::window().windowState();
        if (state == 2 || state == 3)
            names = {"DebugQuickWatch", "EditGoToDefinition", "EditFindNextSelected", "DebugAddToWatch", "HTMLBold", "HTMLItalic", "HTMLUnderline"};
        else
            names = {"EditGoToDefinition", "EditFindNextSelected", "HTMLBold", "HTMLItalic", "HTMLUnderline"};
    }
    for (const char *name : names)
        add(strip, name);
    strip->done();
    // The strip is top-level, so the point must be in screen coordinates. It is placed 46 pixels
    // higher: a point at 200, 300 puts its top left corner at 200, 254.
    strip->move(point.x(), point.y() - 46);
    strip->show();
    s_miniPalette = strip;
    // Not a leak: the closer's constructor makes the strip its parent. It is created only after
    // show(), so events sent to the editor while the strip appears do not close it.
    new MiniPaletteCloser(strip, this);
    setFocus();
}
