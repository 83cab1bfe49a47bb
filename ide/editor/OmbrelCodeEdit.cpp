#include "ide/editor/OmbrelCodeEdit.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildRun.h"
#include "foundation/Seams.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "foundation/GradientFill.h"
#include "foundation/Release.h"
#include "foundation/TextUtils.h"
#include "foundation/gui/TextUtilsGui.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/editor/OmbrelCodeEditPrivate.h"
#include "ide/editor/clang/ClangSyntaxCheck.h"
#include "ide/editor/clang/Clang.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "ide/editor/core/CodeEditRegistry.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/gui/ColorText.h"
#include "properties/gui/PropertyValueGui.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QUrl>
#include <QUrlQuery>
#include <QWidgetAction>

#include <memory>
#include <vector>

namespace {

// The three plain base-class objects stand in while nothing is installed. The pointers below start
// at them and the setters put them back for null, so s_debug, s_sourceControl and s_window are
// never null and are called without a test.
CodeEditDebugServices s_noDebugger;
CodeEditSourceControl s_noSourceControl;
CodeEditWindowServices s_noWindow;
CodeEditDebugServices *s_debug = &s_noDebugger;
CodeEditSourceControl *s_sourceControl = &s_noSourceControl;
CodeEditWindowServices *s_window = &s_noWindow;
// The address without a path: findWithGoogle() appends "/search" and the query.
QString s_searchEngine = QStringLiteral("https://www.google.com");

// The per-language settings: the classes and values made by init, kept for the program.
// The list is declared last, so that it goes first: its destructor reads the values it lists.
struct LanguageTables {
    // Borrowed pointers into ownedRecords. The records are held by unique_ptr, so their addresses
    // stay the same when that vector grows.
    QHash<QString, OmbrelLanguageSettings *> records;
    std::vector<std::unique_ptr<OmbrelLanguageSettings>> ownedRecords;
    std::vector<std::unique_ptr<PropertyClass>> classes;
    // Declared after classes, so that the values are destroyed before the PropertyClass objects
    // they were built on.
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> ownedValues;
    std::unique_ptr<PropertyValueList> values;
};

LanguageTables &languages()
{
    // Built at the first call, so the tables exist whichever of init(), getEditorProperties() or
    // an editor asks first.
    static LanguageTables tables;
    return tables;
}

// The installed breakpoint store's state of a line; 1 (none) without a store.
int storedState(const Path &file, int line)
{
    // The store counts lines from 1, while the editor counts from 0. Callers add the one before
    // they get here.
    BreakpointMarks *marks = breakpointMarks();
    return marks ? marks->breakpointState(file, line) : CodeEdit::NoBreakpoint;
}

// The valid bit and the state field are cleared together, so a line without a valid cache holds no
// leftover state either.
constexpr quint32 CacheBits = QCodeLine::BreakpointCacheValid | QCodeLine::BreakpointCacheMask;

} // namespace

CodeEditDebugServices &OmbrelCodeEditServices::debug()
{
    // The pointer is followed at the time of the call. A reference kept across setDebugServices()
    // would still name the former services.
    return *s_debug;
}

CodeEditSourceControl &OmbrelCodeEditServices::sourceControl()
{
    return *s_sourceControl;
}

CodeEditWindowServices &OmbrelCodeEditServices::window()
{
    return *s_window;
}

// One value for all editors: marginClick() stores the clicked line and setBookmark(const QString
// &) reads it. -1 means that no line has been clicked yet.
int OmbrelCodeEdit::s_lastAltClickLine = -1;

OmbrelCodeEdit::OmbrelCodeEdit(QWidget *parent, const char *name, Qt::WindowFlags flags, EditType type)
    : CodeEdit(parent), m_type(type)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
    // Reads the settings once by hand, since the connection below reports later changes only. With
    // no environment the editor runs on the fallbacks in getSettings(), and nothing is connected.
    getSettings();
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &OmbrelCodeEdit::settingChanged);
    createNavigationMenus();
}

OmbrelCodeEdit::~OmbrelCodeEdit()
{
    // The thread has to end before releaseClang() and before the members go. The wait means that
    // closing an editor can block until a running check is finished.
    if (m_syntaxThread)
        m_syntaxThread->wait();
    releaseClang();
}

// ---------------------------------------------------------------------------------------------
// Services

void OmbrelCodeEdit::setDebugServices(CodeEditDebugServices *services)
{
    s_debug = services ? services : &s_noDebugger;
}

void OmbrelCodeEdit::setSourceControl(CodeEditSourceControl *control)
{
    s_sourceControl = control ? control : &s_noSourceControl;
}

void OmbrelCodeEdit::setWindowServices(CodeEditWindowServices *services)
{
    s_window = services ? services : &s_noWindow;
}

bool OmbrelCodeEdit::hasDebugServices()
{
    return s_debug != &s_noDebugger;
}

bool OmbrelCodeEdit::hasSourceControl()
{
    return s_sourceControl != &s_noSourceControl;
}

bool OmbrelCodeEdit::hasWindowServices()
{
    return s_window != &s_noWindow;
}

void OmbrelCodeEdit::setSearchEngine(const QString &address)
{
    s_searchEngine = address;
}

QString OmbrelCodeEdit::searchEngine()
{
    return s_searchEngine;
}

// ---------------------------------------------------------------------------------------------
// Registry

void OmbrelCodeEdit::registerParser(const QStringList &extensions, const QString &description, CodeEditParser *parser)
{
    CodeEditRegistry::registerParser(extensions, description, parser);
}

CodeEditParser *OmbrelCodeEdit::parserForExtension(const QString &extension)
{
    return CodeEditRegistry::parserForExtension(extension);
}

CodeEditParser *OmbrelCodeEdit::parserForDescription(const QString &description)
{
    return CodeEditRegistry::parserForDescription(description);
}

QStringList OmbrelCodeEdit::registeredParserDescriptions()
{
    return CodeEditRegistry::registeredParserDescriptions();
}

void OmbrelCodeEdit::registerSyntaxChecker(const QStringList &extensions, const QString &description, CodeSyntaxChecker *checker)
{
    CodeEditRegistry::registerSyntaxChecker(extensions, description, checker);
}

CodeSyntaxChecker *OmbrelCodeEdit::syntaxCheckerForExtension(const QString &extension)
{
    return CodeEditRegistry::syntaxCheckerForExtension(extension);
}

CodeSyntaxChecker *OmbrelCodeEdit::syntaxCheckerDescription(const QString &description)
{
    return CodeEditRegistry::syntaxCheckerForDescription(description);
}

QStringList OmbrelCodeEdit::registeredSyntaxCheckerDescriptions()
{
    return CodeEditRegistry::registeredSyntaxCheckerDescriptions();
}

void OmbrelCodeEdit::setSyntaxHighlight(int id)
{
    // Returns before getIndentSettings(), as no parser is left to receive the user's keywords.
    if (id == NoSyntaxHighlight) {
        setParser(nullptr);
        return;
    }
    // The id is a position in this list. With three registered parsers, ids 0 to 2 choose one and
    // 3 gives no parser.
    const QStringList descriptions = registeredParserDescriptions();
    // The menu never gives another id; anything outside the list removes the colouring.
    setParser(id >= 0 && id < descriptions.size() ? parserForDescription(descriptions.at(id)) : nullptr);
    // The newly chosen parser has not been given the user-defined keywords yet;
    // getIndentSettings() hands them over.
    getIndentSettings();
}

// ---------------------------------------------------------------------------------------------
// Settings binding

void OmbrelCodeEdit::init()
{
    LanguageTables &t = languages();
    if (!t.values)
        t.values = std::make_unique<PropertyValueList>();
    // "Default" has to be among these: getIndentSettings() falls back to it when a file's language
    // has no record of its own. Each run of init() makes a new set of records, so it belongs in
    // the start-up, once.
    for (const char *language : {"Default", "Java", "C and C++", "Assembly Language"})
        getEditorProperties(QString::fromLatin1(language));
}

void OmbrelCodeEdit::getEditorProperties(const QString &language)
{
    // Makes the settings of one language and files them under its name. For "Java" the tab size
    // gets the path "Text Editor/Indent/Java/Tab Size" and is listed on the page "Languages" in
    // the group "Java Settings". The ranges given here are applied again in getIndentSettings()
    // when the values are read.
    LanguageTables &t = languages();
    if (!t.values)
        t.values = std::make_unique<PropertyValueList>();
    const QString base = QStringLiteral("Text Editor/Indent/") + language;
    const QString page = QStringLiteral("Languages");
    const QString group = language + QStringLiteral(" Settings");
    auto record = std::make_unique<OmbrelLanguageSettings>();
    // Takes ownership of the class and of the value made from it, and adds the value to the list
    // for the options page. The returned pointer is borrowed and stays good as long as the tables
    // do.
    auto add = [&](PropertyClass *c, const QString &suffix) {
        c->setSuffix(suffix);
        t.classes.emplace_back(c);
        auto *value = new EnvironmentPropertyValue(c, EnvironmentPropertyValue::ProductScope);
        t.ownedValues.emplace_back(value);
        t.values->appendUnique(value);
        return value;
    };
    const QString columns = QStringLiteral("columns");
    record->tabSize = add(new PropertyClass(base + QStringLiteral("/Tab Size"), PropertyClass::IntegerRange, 1, 32, page, group,
                                            QStringLiteral("Tab Size"), QStringLiteral("The number of columns between tabstops."), 8),
                          columns);
    record->indentSize = add(new PropertyClass(base + QStringLiteral("/Size"), PropertyClass::IntegerRange, 1, 32, page, group,
                                               QStringLiteral("Indent Size"),
                                               QStringLiteral("The number of columns to indent a code block."), 2),
                             columns);
    record->useTabs = add(new PropertyClass(base + QStringLiteral("/Use Tabs"), page, group, QStringLiteral("Use Tabs"),
                                            QStringLiteral("Insert tabs when indenting."), false),
                          QString());
    // getIndentSettings() reads this choice as a number from 0 to 2, so a name added to the list
    // also needs a wider bound there.
    record->indentMode = add(new PropertyClass(base + QStringLiteral("/Indent Mode"), PropertyClass::Enumeration,
                                               {QStringLiteral("None"), QStringLiteral("Indent"), QStringLiteral("Smart")}, page,
                                               group, QStringLiteral("Indent Mode"),
                                               QStringLiteral("How to indent when a new line is inserted."), QStringLiteral("Indent")),
                             QString());
    record->indentOpeningBrace = add(new PropertyClass(base + QStringLiteral("/Open Brace"), page, group,
                                                       QStringLiteral("Indent Opening Brace"),
                                                       QStringLiteral("Indent the opening brace of compound statements."), false),
                                     QString());
    record->indentClosingBrace = add(new PropertyClass(base + QStringLiteral("/Close Brace"), page, group,
                                                       QStringLiteral("Indent Closing Brace"),
                                                       QStringLiteral("Indent the closing brace of compound statements."), false),
                                     QString());
    record->indentContext = add(new PropertyClass(base + QStringLiteral("/Context Lines"), PropertyClass::IntegerRange, 1, 100, page,
                                                  group, QStringLiteral("Indent Context"),
                                                  QStringLiteral("The number of lines to use for context when indenting."), 100),
                                QStringLiteral("lines"));
    record->keywords = add(new PropertyClass(base + QStringLiteral("/Keywords"), PropertyClass::StringList, page, group,
                                             QStringLiteral("User-Defined Keywords"),
                                             QStringLiteral("Additional identifiers to highlight as keywords.")),
                           QString());
    // Kept as free text; CodeEditSettingsText::decodeColumnGuides() turns it into columns when an
    // editor reads its settings.
    record->columnGuides = add(new PropertyClass(base + QStringLiteral("/Column Guides"), PropertyClass::String, page, group,
                                                 QStringLiteral("Column Guide Columns"),
                                                 QStringLiteral("The columns that guides are drawn for.")),
                               QString());
    // A second call for the same language replaces the entry here, but the earlier record stays
    // alive in ownedRecords, so an editor whose m_language still points to it is not left
    // dangling.
    t.records.insert(language, record.get());
    t.ownedRecords.push_back(std::move(record));
}

OmbrelLanguageSettings *OmbrelCodeEdit::documentProperties(const QString &language)
{
    // The name must match exactly. An unknown language gives null, which callers have to test.
    return languages().records.value(language, nullptr);
}

PropertyValueList *OmbrelCodeEdit::languagePropertyList()
{
    // Null until init() or getEditorProperties() has run. The list stays the property of the
    // tables.
    return languages().values.get();
}

QStringList OmbrelCodeEdit::encodeColorScheme(const CodeEditColorScheme &scheme)
{
    // The layout that decodeColorScheme() expects: name, background, selection, then one entry per
    // syntax element in element order. Inserting anything before the styles would shift the offset
    // of 3 used there.
    QStringList list{scheme.name, qEncodeColor(scheme.background), qEncodeColor(scheme.selection)};
    for (const CodeEditTextStyle &style : scheme.styles) {
        // A bold, underlined element has the flags 1 + 4 = 5, so its entry starts with "5,". The
        // two colours go in through one arg() call, so a percent sign in the first could not be
        // taken for a place marker by the second.
        list << QStringLiteral("%1,%2,%3").arg(style.fontFlags).arg(qEncodeColor(style.color), qEncodeColor(style.background));
    }
    return list;
}

CodeEditColorScheme OmbrelCodeEdit::decodeColorScheme(const QStringList &list)
{
    // Starts from a full scheme and overwrites what the list provides, so every element has a
    // style even when the list comes from a scheme with fewer elements. An empty list means that
    // no scheme was stored.
    const CodeEditColorScheme first = CodeEdit::colorSchemes().value(0);
    if (list.isEmpty())
        return first;
    CodeEditColorScheme scheme = first;
    scheme.name = list.value(0);
    scheme.background = qDecodeColor(list.value(1));
    scheme.selection = qDecodeColor(list.value(2));
    // Element i stands at position i + 3, after the name and the two colours. A list of five
    // strings therefore sets elements 0 and 1 and leaves the rest as they are in the first
    // built-in scheme.
    for (int i = 0; i < CodeEditParser::syntaxElementCount; ++i) {
        // A short list or a short entry keeps the first built-in scheme's element.
        const QStringList parts = list.value(i + 3).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // An entry counts only with a readable number and at least three non-empty parts;
        // otherwise the element is left untouched as a whole, never half replaced.
        bool ok = false;
        const int flags = parts.value(0).toInt(&ok);
        if (parts.size() < 3 || !ok)
            continue;
        CodeEditTextStyle style;
        // Higher bits are cut off because the flags serve as the index of a font variant: 13 (8 +
        // 4 + 1) becomes 5, bold and underline.
        style.fontFlags = flags & 7; // bold, italic, underline
        style.color = qDecodeColor(parts.at(1));
        style.background = qDecodeColor(parts.at(2));
        scheme.styles[i] = style;
    }
    return scheme;
}

int OmbrelCodeEdit::decodeCaretStyle(const QString &text)
{
    return CodeEditSettingsText::decodeCaretStyle(text);
}

void OmbrelCodeEdit::expandTemplate()
{
    QString word;
    int start = 0, end = 0;
    getTemplateParameters(word, start, end);
    const int column = caret().column;
    // Only the part of the word before the caret is the key. With "forEach" starting at column 4
    // and the caret at column 7, the key is the first three characters, "for". A caret at or
    // before the start gives an empty key and ends in the message below.
    const QString key = word.isEmpty() ? QString() : word.left(std::max(0, column - start));
    if (!key.isEmpty() && guiBuilder) {
        for (const CodeEditTemplate &t : guiBuilder->codeTemplates()) {
            // The comparison is exact, case included, and the first template with the key wins.
            // The key's length goes along as the prefix length, so that the expansion replaces the
            // typed name. If the file may not be modified, the search still ends here, without the
            // "No template" message.
            if (t.key == key) {
                if (okToModify())
                    expandSuggestion(CodeEditSuggestion(QPixmap(), int(key.size()), t));
                return;
            }
        }
    }
    beep();
    emit message(key.isEmpty() ? QStringLiteral("No template name before the caret")
                               : QStringLiteral("No template '%1'").arg(key));
}

void OmbrelCodeEdit::getSettings()
{
    // Reads the settings afresh into settings() and the base class. The constructor and
    // settingChanged() both come here, so it must be repeatable and must not write to the
    // environment: a write could bring another change signal while the first is being handled.
    EnvironmentSettings *env = environment;
    CodeEditSettings &s = settings();
    // A setting with neither a stored text nor a default (the GUI definition gives some of the
    // defaults) reads as the editor's own default.
    auto unset = [](EnvironmentPropertyValue *v) { return !v || v->effectiveText().isEmpty(); };
    auto text = [&](EnvironmentPropertyValue *v, const char *fallback) {
        return unset(v) ? QString::fromLatin1(fallback) : v->effectiveText();
    };
    auto flag = [&](EnvironmentPropertyValue *v, bool fallback) { return unset(v) ? fallback : v->toBool(); };
    auto number = [&](EnvironmentPropertyValue *v, int fallback) { return unset(v) ? fallback : v->toInt(); };
    // Lets the reads below name a member without testing the environment first: with none the
    // value is null, which the helpers above treat as unset.
    auto get = [env](EnvironmentPropertyValue *EnvironmentSettings::*member) { return env ? env->*member : nullptr; };

    s.insertCaretStyle = decodeCaretStyle(text(get(&EnvironmentSettings::textEditorInsertCaretStyle), "Blinking Vertical Bar"));
    s.overwriteCaretStyle = decodeCaretStyle(text(get(&EnvironmentSettings::textEditorOverwriteCaretStyle), "Blinking Block"));
    s.lineNumberMode = number(get(&EnvironmentSettings::textEditorLineNumberMode), 4);
    setLineNumberMode(LineNumberMode(s.lineNumberMode));
    s.diagnosticIcons = flag(get(&EnvironmentSettings::textEditorDiagnosticIcons), false);
    setShowDiagosticIcons(s.diagnosticIcons);
    s.ibeamCursor = flag(get(&EnvironmentSettings::textEditorIbeamCursor), true);
    setCursor(s.ibeamCursor ? Qt::IBeamCursor : Qt::ArrowCursor);
    s.hideCursorWhenTyping = flag(get(&EnvironmentSettings::textEditorHideCursorWhenTyping), false);
    s.horizontalScrollBar = flag(get(&EnvironmentSettings::textEditorHScrollBar), true);
    s.verticalScrollBar = flag(get(&EnvironmentSettings::textEditorVScrollBar), true);
    s.autoExpandTemplates = flag(get(&EnvironmentSettings::textEditorAutoExpandTemplates), false);
    s.virtualSpace = flag(get(&EnvironmentSettings::textEditorEnableVirtualSpace), false);
    s.editReadOnly = flag(get(&EnvironmentSettings::textEditorEditReadOnly), true);
    // Limited before the cast, so that a stored number outside 0 to 2 cannot become an UndoMode
    // that does not exist. The cut and copy actions below are handled the same way: 5 becomes 2
    // and -1 becomes 0.
    s.undoMode = CodeEditSettings::UndoMode(qBound(0, number(get(&EnvironmentSettings::textEditorUndoMode), 1), 2));
    CodeEdit::setUndoMode(s.undoMode);
    s.mateMatchingMode = number(get(&EnvironmentSettings::textEditorMateMatchingMode), 2);
    // Without an environment the colour scheme and the font are left as the base class set them.
    if (env) {
        if (env->textEditorColorScheme)
            CodeEdit::setColorScheme(decodeColorScheme(env->textEditorColorScheme->toStringList(true)));
        const QFont fallback = monospaceFont(10);
        // Calls the base class on purpose. OmbrelCodeEdit::setFont() would move the text size
        // slider or write the font back into the very setting that is being read.
        CodeEdit::setFont(env->textEditorFont ? propertyFont(*env->textEditorFont, fallback) : fallback);
    }
    setIconGutterWidth(flag(get(&EnvironmentSettings::textEditorIconGutter), true) ? 30 : 0);
    setHighlightCursorLine(flag(get(&EnvironmentSettings::textEditorHighlightCursorLine), false));
    setMarginsEnabled(flag(get(&EnvironmentSettings::textEditorMarginsEnabled), false));
    setLeftMargin(number(get(&EnvironmentSettings::textEditorMarginsLeft), 10));
    setRightMargin(number(get(&EnvironmentSettings::textEditorMarginsRight), 10));
    setTopMargin(number(get(&EnvironmentSettings::textEditorMarginsTop), 5));
    setBottomMargin(number(get(&EnvironmentSettings::textEditorMarginsBottom), 5));
    setAllowDragDropEditing(flag(get(&EnvironmentSettings::textEditorDragDropEditing), true));
    // The process-wide ones: every editor reads the same settings, so whichever reads last is
    // right for all.
    CodeEdit::setBackupDepth(qBound(0, number(get(&EnvironmentSettings::textEditorBackupFileDepth), 1), 9));
    CodeEdit::setDefaultCodec(text(get(&EnvironmentSettings::textEditorDefaultCodec), "Default"));
    CodeEditCore::setCutBlankLines(flag(get(&EnvironmentSettings::textEditorCutBlankLines), false));
    CodeEdit::setCopyOnMouseSelect(flag(get(&EnvironmentSettings::textEditorCopyOnMouseSelect), false));
    CodeEdit::setPasteOnMiddleButton(flag(get(&EnvironmentSettings::textEditorPasteOnMouseMiddleButton), false));
    CodeEdit::setPopupDiagnostics(flag(get(&EnvironmentSettings::textEditorEnablePopupDiagnostics), true),
                                  flag(get(&EnvironmentSettings::textEditorBoldPopupDiagnostics), false));
    // These two have no fallback value: an unset setting leaves the current action in place. The
    // members are read directly here, hence the test of env.
    if (env) {
        if (!unset(env->textEditorCutAction))
            setCutAction(CutCopyAction(qBound(0, env->textEditorCutAction->toInt(), 2)));
        if (!unset(env->textEditorCopyAction))
            setCopyAction(CutCopyAction(qBound(0, env->textEditorCopyAction->toInt(), 2)));
    }
    getIndentSettings();
}

void OmbrelCodeEdit::getIndentSettings()
{
    // Chooses the language record from the file name and copies it into settings(). It has to run
    // again whenever the file name, the parser or a setting changes.
    const char *asmType = Get_ASM_FILE_EXTENSION();
    // This call also sets m_assemblyFile, so it is needed even where the language itself would be
    // known.
    const QString language = CodeEditSettingsText::indentLanguage(filePath().osPathQString(),
                                                                  asmType ? QString::fromUtf8(asmType) : QString(), &m_assemblyFile);
    OmbrelLanguageSettings *record = documentProperties(language);
    if (!record)
        record = documentProperties(QStringLiteral("Default"));
    // Stored even when null. In that case, with neither the language nor "Default" registered, the
    // method stops and the indentation settings keep their former values.
    m_language = record;
    if (!record)
        return;
    CodeEditSettings &s = settings();
    // Bounded again although the property has a range, so that the editor never works with a width
    // of 0: a 0 is read as 1 and a 40 as 32.
    s.tabSize = qBound(1, record->tabSize->toInt(), 32);
    s.indentSize = qBound(1, record->indentSize->toInt(), 32);
    s.useTabs = record->useTabs->toBool();
    s.indentMode = qBound(0, record->indentMode->toInt(), 2);
    s.indentOpeningBrace = record->indentOpeningBrace->toBool();
    s.indentClosingBrace = record->indentClosingBrace->toBool();
    s.indentContext = qBound(1, record->indentContext->toInt(), 100);
    s.userKeywords = record->keywords->toStringList(false);
    s.columnGuides = CodeEditSettingsText::decodeColumnGuides(record->columnGuides->effectiveText());
    // The parser must already be set. setFilename() and setSyntaxHighlight() therefore call
    // setParser() first and this method afterwards.
    if (parser())
        parser()->setUserKeywords(s.userKeywords);
}

void OmbrelCodeEdit::settingChanged(const QString &)
{
    // The name of the changed setting is ignored and everything is read again. The caret is hidden
    // first because getSettings() can change its style and the font, then shown again only if it
    // was visible before. The scroll bars follow, since their switches may have changed too.
    const bool shown = caretVisible();
    setCaretVisible(false, caret());
    getSettings();
    setCaretVisible(shown, caret());
    setUpScrollBars();
    update();
}

void OmbrelCodeEdit::setLineNumberingMode(int mode)
{
    // Changes this editor at once and then stores the mode, so that the other editors take it over
    // through settingChanged().
    settings().lineNumberMode = mode;
    setLineNumberMode(LineNumberMode(mode));
    if (environment && environment->textEditorLineNumberMode)
        environment->textEditorLineNumberMode->setValue(mode);
}

void OmbrelCodeEdit::setFont(const QFont &font)
{
    CodeEdit::setFont(font);
    // With a text size slider the method only moves it and returns, leaving the setting unwritten
    // here. Without one the font is stored in the environment and so reaches the other editors.
    if (QSlider *slider = textSizeSlider()) {
        slider->setValue(font.pointSize());
        return;
    }
    if (environment && environment->textEditorFont)
        setPropertyFont(*environment->textEditorFont, font);
}

void OmbrelCodeEdit::setFontSize(int size)
{
    // Works on a copy of the current font, so family and style are kept, and goes through
    // setFont() above so that the slider or the setting follows.
    QFont f = font();
    f.setPointSize(size);
    setFont(f);
}

void OmbrelCodeEdit::setTextCodecByIndex(int index)
{
    // Only the name changes: the text in the editor stays as it is, and a save in an encoding
    // that cannot hold all of it asks first (checkEncoding).
    const QStringList codecs = knownCodecList();
    if (index >= 0 && index < codecs.size())
        setCodecName(codecs.at(index));
}

void OmbrelCodeEdit::setTabSize(int size)
{
    CodeEdit::setTabSize(size);
    // A slider already at this size is left alone, which matters when its own movement caused the
    // call.
    if (QSlider *slider = tabSizeSlider(); slider && slider->value() != size)
        slider->setValue(size);
}

// ---------------------------------------------------------------------------------------------
// Debugger

int OmbrelCodeEdit::breakpointState(int line, const QCodeLine *record) const
{
    // The cached answer is used without asking the debugger again. When debugging starts, stops or
    // loads code, invalidateDebugBreakpointCache() has to be called, or the margin keeps showing
    // the old state.
    if (record && (record->mark & QCodeLine::BreakpointCacheValid))
        return int((record->mark & QCodeLine::BreakpointCacheMask) >> QCodeLine::BreakpointCacheShift);
    int state = -1;
    bool decided = false;
    const Path file = debugFilename();
    if (s_debug->debugging() && !file.isEmpty()) {
        bool hasBreakpoint = false, visible = false;
        // The debugger is asked first. If it can break at the line but has no breakpoint there, a
        // mark in the store takes precedence, and a line with none becomes BreakpointMarker. If it
        // has a visible breakpoint, the line is BreakpointActive.
        if (s_debug->canBreakAt(file, line + 1, &hasBreakpoint, &visible)) {
            if (!hasBreakpoint) {
                state = storedState(file, line + 1);
                if (state == NoBreakpoint)
                    state = BreakpointMarker;
                decided = state != -1;
            } else if (visible) {
                state = BreakpointActive;
                decided = true;
            }
        }
    }
    // Reached without a debugging session, for lines where the debugger cannot break, and for a
    // breakpoint that it reports as not visible. The store's own state counts then.
    if (!decided && !file.isEmpty())
        state = storedState(file, line + 1);
    if (record) {
        // The cache is the line record's own: only its bits 7 to 10 change.
        auto *writable = const_cast<QCodeLine *>(record);
        writable->mark = (writable->mark & ~CacheBits) | QCodeLine::BreakpointCacheValid
                         | ((quint32(state) & 7u) << QCodeLine::BreakpointCacheShift);
    }
    return state;
}

void OmbrelCodeEdit::setBreakpointState(int line, BreakpointState state)
{
    if (BreakpointMarks *marks = breakpointMarks(); marks && !debugFilename().isEmpty())
        marks->setBreakpointState(debugFilename(), line + 1, state);
    invalidateDebugBreakpointCacheForLine(line + 1);
    update();
}

void OmbrelCodeEdit::clearBreakpointCache()
{
    // Does not repaint; callers do that. getNextLine() takes no argument, so the position of the
    // walk is kept by the buffer, and the loop body must not move it.
    for (QCodeLine *l = m_buffer.getFirstLine(); l; l = m_buffer.getNextLine())
        l->mark &= ~CacheBits;
}

void OmbrelCodeEdit::invalidateDebugBreakpointCache()
{
    clearBreakpointCache();
    update();
}

void OmbrelCodeEdit::invalidateDebugBreakpointCacheForLine(int line)
{
    if (QCodeLine *l = line >= 1 ? m_buffer.getLine(line - 1) : nullptr)
        l->mark &= ~CacheBits;
}

void OmbrelCodeEdit::notifyLinesMoved(int first, int delta)
{
    // The store's marks follow the text (a replacement of the whole text, a load, setText or
    // clear, moves nothing: the lines keep their numbers).
    if (BreakpointMarks *marks = breakpointMarks(); marks && first >= 1 && delta != 0 && !debugFilename().isEmpty())
        marks->linesChanged(debugFilename(), first, delta);
}

void OmbrelCodeEdit::notifyLinesChanged(int line, int delta)
{
    // Lines before the change keep their numbers and so their cached states; the rows from the
    // change on are repainted by the edit. Line 0: the whole text was replaced.
    if (line <= 0) {
        clearBreakpointCache();
        update();
    } else {
        for (QCodeLine *l = m_buffer.getLine(std::max(0, line - 2)); l; l = m_buffer.getNextLine())
            l->mark &= ~CacheBits;
    }
    // The base class is told last, when no outdated breakpoint state is left in the affected
    // lines.
    CodeEdit::notifyLinesChanged(line, delta);
}

int OmbrelCodeEdit::lineAddress(int line)
{
    // Editor lines count from 0 and debugger lines from 1, hence the added one here and in the
    // calls below.
    return s_debug->lineAddress(debugFilename(), line + 1);
}

bool OmbrelCodeEdit::setTemporaryBreakpointAtCaret()
{
    return s_debug->setTemporaryBreakpoint(debugFilename(), caret().line + 1);
}

bool OmbrelCodeEdit::setExecutionToCaret()
{
    return s_debug->setNextStatement(debugFilename(), caret().line + 1);
}

void OmbrelCodeEdit::editBreakpoint()
{
    if (BreakpointMarks *marks = breakpointMarks(); marks && !debugFilename().isEmpty())
        marks->editBreakpoint(debugFilename(), caret().line + 1);
}

void OmbrelCodeEdit::setExpressionBreakpoint()
{
    if (BreakpointMarks *marks = breakpointMarks(); marks && !debugFilename().isEmpty())
        marks->addExpressionBreakpoint(debugFilename(), caret().line + 1, getCurrentText());
}

void OmbrelCodeEdit::addToWatch()
{
    s_debug->addWatch(debugFilename().osPathQString(), caret().line + 1, getCurrentText());
}

void OmbrelCodeEdit::removeFromWatch()
{
    s_debug->removeWatch(debugFilename().osPathQString(), caret().line + 1, getCurrentText());
}

void OmbrelCodeEdit::locateMemory()
{
    const QString t = getCurrentText();
    // Passes an address and a size as expressions for the debugger to evaluate: for the text "buf"
    // they are "&buf" and "sizeof(buf)".
    s_debug->locateMemory(QStringLiteral("&") + t, QStringLiteral("sizeof(") + t + QStringLiteral(")"));
}

void OmbrelCodeEdit::quickWatch()
{
    s_debug->quickWatch(this, debugFilename().osPathQString(), caret().line + 1, getCurrentText());
}

void OmbrelCodeEdit::updateAfterBuild()
{
    showDiagnostic(Bookmark());
    bool changed = false;
    constexpr quint32 buildBits = QCodeLine::BuildError | QCodeLine::BuildWarning;
    // Marks of the previous build are removed first, so a line whose error is gone loses its mark
    // even when the new log has nothing for this file.
    for (QCodeLine *l = m_buffer.getFirstLine(); l; l = m_buffer.getNextLine()) {
        if (l->mark & buildBits) {
            l->mark &= ~buildBits;
            changed = true;
        }
    }
    if (buildLog) {
        Bookmark b;
        for (bool more = buildLog->getFirstDiagnostic(b); more; more = buildLog->getNextDiagnostic(b)) {
            if (b.line() <= 0 || !(Path(b.url()) == filePath()))
                continue;
            changed = true;
            QCodeLine *l = m_buffer.getLine(b.line() - 1);
            if (!l)
                continue;
            // Levels below Warning leave no mark. A line with both a warning and an error gets
            // both bits, because they are added and not assigned.
            if (b.level() == Bookmark::Warning)
                l->mark |= QCodeLine::BuildWarning;
            else if (b.level() > Bookmark::Warning)
                l->mark |= QCodeLine::BuildError;
        }
    }
    if (changed)
        update();
}

// ---------------------------------------------------------------------------------------------
// Document

void OmbrelCodeEdit::setFilename(const Path &path, bool named)
{
    // The order matters: getIndentSettings() at the end reads filePath(), set here, and gives the
    // user's keywords to the parser set below. The debug file name is reset to the same path, so a
    // caller that needs another one must set it afterwards.
    CodeEdit::setFilename(path, named);
    const QString extension = path.extension(false);
    setParser(parserForExtension(extension));
    setSyntaxChecker(syntaxCheckerForExtension(extension));
    setDebugFilename(path);
    getIndentSettings();
}

bool OmbrelCodeEdit::load(const Path &path)
{
    const bool loaded = CodeEdit::load(path);
    // Done whether or not the load succeeded; the result is passed on unchanged.
    syncBookmarks();
    return loaded;
}

void OmbrelCodeEdit::syncBookmarks()
{
    // The window services hold the valid list of bookmarks. The marks in the buffer are only a
    // copy, so they are all removed before the list is applied; otherwise a bookmark deleted
    // elsewhere would remain visible.
    for (QCodeLine *l = m_buffer.getFirstLine(); l; l = m_buffer.getNextLine())
        l->mark &= ~quint32(QCodeLine::Bookmark);
    for (const CodeEditWindowServices::LineBookmark &mark : s_window->bookmarks(filePath().filePath()))
        setBookmarkIcon(mark.line, mark.fill, mark.digit);
    update();
}

void OmbrelCodeEdit::setBookmark(int line, int fill)
{
    setBookmarkIcon(line, fill);
    // A fill of 0 means removal, in the margin and in the services. The column stored is the
    // caret's, even when the bookmark is set on another line.
    if (fill != 0)
        s_window->setBookmark(filePath().filePath(), line, caret().column, fill);
    else
        s_window->clearBookmark(filePath().filePath(), line);
}

void OmbrelCodeEdit::clearBookmark(int line)
{
    setBookmarkIcon(line, 0);
    s_window->clearBookmark(filePath().filePath(), line);
}

bool OmbrelCodeEdit::isAvailable(Command command) const
{
    // 119, Check Syntax: also a C or C++ source while clang is there to parse it.
    if (command == 119 && !canCheckSyntax())
        return clangChecksSyntaxOf(filePath().fileName()) && theClang().loadOnDemand();
    return command == 28 || command == 29 || CodeEdit::isAvailable(command);
}

bool OmbrelCodeEdit::okToModify()
{
    // Asked before the first change after a load or save only: the source-control provider
    // then checks the file out when it is under control and not checked out yet.
    if (!modified() && !filePath().isEmpty() && filePath().exists()) {
        const bool inhibit = environment && environment->sourceCodeControlInhibitCheckoutOnEditDialog
                             && environment->sourceCodeControlInhibitCheckoutOnEditDialog->toBool();
        // Comes before the base class is asked, whose answer alone decides whether the text may
        // change. The flag only carries the user's wish to suppress the dialog.
        s_sourceControl->checkOutOnEdit(filePath(), inhibit);
    }
    return CodeEdit::okToModify();
}

bool OmbrelCodeEdit::save()
{
    // A build may be reading the file, so nothing is written while it runs. Callers get false and
    // must treat the document as still unsaved.
    if (BuildRun::active()) {
        emit message(QStringLiteral("A build is running: %1 was not saved").arg(filePath().fileName()));
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, QApplication::activeWindow(), QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("Save"),
                                QStringLiteral("A build is running and may be reading %1. Save it once the build has "
                                               "ended, or stop the build with Build > Cancel Build (Ctrl+Pause).")
                                    .arg(filePath().osPathQString()),
                                OmbrelDialog::Ok);
        return false;
    }
    return CodeEdit::save();
}

bool OmbrelCodeEdit::saveFile(const QString &osPath, QString *error)
{
    // Both are noted before the clean-ups, which can move the caret and the view. The clean-ups
    // change the text in the editor itself, not just what is written to the file.
    const int top = topLine();
    const CodeBufferPosition position = caret();
    if (environment && environment->textEditorDeleteTrailingSpaceOnSave
        && environment->textEditorDeleteTrailingSpaceOnSave->toBool())
        deleteTrailingWhitespace();
    // 1 turns tabs into spaces, 2 turns spaces into tabs, and any other value or a missing setting
    // leaves them alone.
    const int cleanup = environment && environment->textEditorCleanupTabsOnSave ? environment->textEditorCleanupTabsOnSave->toInt() : 0;
    if (cleanup == 1 || cleanup == 2) {
        // Groups the whole conversion with the restored caret and view; the matching endUpdate()
        // must be reached on every path through this block.
        beginUpdate();
        if (cleanup == 1) {
            selectAll();
            untabify(0, lineCount() - 1);
        } else {
            tabify(0, lineCount() - 1);
        }
        // The caret first: putting it back may scroll, and the view is to stay where it was.
        setCaret(position, true);
        setTopLine(top);
        endUpdate();
    }
    return CodeEdit::saveFile(osPath, error);
}

void OmbrelCodeEdit::bracket(const QString &tag)
{
    // The tag comes without brackets: "b" puts "<b>" before and "</b>" after the selection.
    surround(QStringLiteral("<") + tag + QStringLiteral(">"), QStringLiteral("</") + tag + QStringLiteral(">"));
}

void OmbrelCodeEdit::horizontalLine()
{
    // Without this the paste would replace the selected text instead of adding the line.
    deselect();
    paste(QStringLiteral("<hr/>"));
}

QPixmap OmbrelCodeEdit::genPixmap(CodeEditParser::SyntaxElement element) const
{
    QPixmap pixmap(16, 16);
    pixmap.fill(textStyle(element).color);
    QPainter p(&pixmap);
    p.setPen(palette().color(QPalette::Mid));
    // An outlined rectangle is one pixel larger than its stated size in Qt, so 15 by 15 exactly
    // frames the 16 by 16 swatch.
    p.drawRect(0, 0, 15, 15);
    return pixmap;
}

void OmbrelCodeEdit::runScript()
{
    s_window->runScript(filePath().filePath(), getAllText().join(QLatin1Char('\n')));
}

void OmbrelCodeEdit::compareToDisk()
{
    const QString n = filePath().fileName();
    // Stays empty when the file cannot be opened, so the comparison then shows the editor's text
    // against nothing. Text mode turns CR LF into LF before the split, and a file ending in a
    // newline gives a last, empty line: "a\\nb\\n" becomes "a", "b" and "".
    QStringList disk;
    QFile file(filePath().osPathQString());
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        disk = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    s_window->compareTexts(this, QStringLiteral("Comparing editor copy of %1 and disk copy").arg(n),
                           n + QStringLiteral(" (in editor)"), getAllText(), n + QStringLiteral(" (on disk)"), disk);
}

void OmbrelCodeEdit::findWithGoogle()
{
    // Without a selection the word at the caret is taken, and it stays selected afterwards. Only
    // if there is no word either does the method give up.
    if (!selecting())
        selectWord();
    if (!selecting()) {
        sendMessage(QStringLiteral("Search The Web: no word at the caret"));
        return;
    }
    // The query is percent-encoded: "&", "#", "+" or blanks in the text stay part of it.
    QUrl url(s_searchEngine + QStringLiteral("/search"));
    QUrlQuery query;
    QString text = getSelectedText();
    // The percent sign must be replaced first. Done last, it would also change the signs added for
    // the other characters, and "a&b" would end as "a%2526b" instead of "a%26b".
    text.replace(QLatin1Char('%'), QStringLiteral("%25"));
    text.replace(QLatin1Char('&'), QStringLiteral("%26"));
    text.replace(QLatin1Char('#'), QStringLiteral("%23"));
    text.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    text.replace(QLatin1Char('='), QStringLiteral("%3D"));
    query.addQueryItem(QStringLiteral("q"), text);
    url.setQuery(query);
    s_window->showURL(url.toString(QUrl::FullyEncoded));
}

// ---------------------------------------------------------------------------------------------
// Mouse and drops

void OmbrelCodeEdit::marginClick(QMouseEvent *event)
{
    if (!(event->modifiers() & Qt::AltModifier)) {
        CodeEdit::marginClick(event);
        return;
    }
    // Stored before the range test, so a click below the last line also replaces the previous
    // line. That line cannot be used by mistake later, as setBookmark(const QString &) tests the
    // range again.
    s_lastAltClickLine = pointToCursorPosition(event->position().toPoint()).line;
    event->accept();
    if (s_lastAltClickLine < 0 || s_lastAltClickLine >= lineCount())
        return;
    // The bookmark colours (with Clear) in a popup at the pointer.
    OmbrelPopupMenu menu(this, "bookmark-colours");
    auto *strip = new PaletteStrip(&menu, "BookmarkPalette", PaletteStrip::BookmarkColors, true);
    auto *holder = new QWidgetAction(&menu);
    // The action takes over the strip and is itself a child of the menu, so everything is gone
    // when the local menu goes out of scope.
    holder->setDefaultWidget(strip);
    menu.addAction(holder);
    // Capturing the local menu by reference is sound because exec() below keeps it alive while the
    // strip can send its signal, and the strip is destroyed with it.
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, [this, &menu](const QString &name) {
        menu.close();
        setBookmark(name);
    });
    menu.exec(event->globalPosition().toPoint());
}

void OmbrelCodeEdit::setBookmark(const QString &fill)
{
    // Tested once more because the popup runs its own event loop, during which the text can become
    // shorter.
    if (s_lastAltClickLine < 0 || s_lastAltClickLine >= lineCount())
        return;
    if (fill == QLatin1String("Clear"))
        clearBookmark(s_lastAltClickLine);
    else
        setBookmark(s_lastAltClickLine, GradientFill::decodeGradient(fill));
}

void OmbrelCodeEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // Alt-middle opens the include-files chooser; a plain middle release does nothing in
        // the IDE editor.
        event->accept();
        if (event->modifiers() & Qt::AltModifier)
            runMenu(m_includeFilesMenu, event->globalPosition().toPoint());
        return;
    }
    CodeEdit::mouseReleaseEvent(event);
}

void OmbrelCodeEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever carries URLs, local or not; dropEvent() sorts them out. dragMoveEvent()
    // must accept the same data, or the drop would be refused on the way.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    CodeEdit::dragEnterEvent(event);
}

void OmbrelCodeEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    CodeEdit::dragMoveEvent(event);
}

void OmbrelCodeEdit::dropEvent(QDropEvent *event)
{
    QList<QUrl> files;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files << url;
    }
    // Local files are opened instead of being inserted as text. Of two files and a web link
    // dropped together, the two files open and the link is ignored; a web link alone goes to the
    // base class.
    if (!files.isEmpty()) {
        for (const QUrl &url : files)
            s_window->openFile(Path(url.toLocalFile()));
        event->acceptProposedAction();
        return;
    }
    CodeEdit::dropEvent(event);
}

bool OmbrelCodeEdit::maybeTip(const QPoint &point)
{
    // Right of the margin a tip is wanted only while debugging. Over the margin the base class
    // decides in either case.
    if (point.x() >= marginWidth() && !s_debug->debugging())
        return false;
    return CodeEdit::maybeTip(point);
}

QString OmbrelCodeEdit::ringAllText() const
{
    // The ring window may not exist, so it is tested at each use and a missing one gives an empty
    // text.
    return clipboardRingWindow() ? clipboardRingWindow()->allText() : QString();
}

QString OmbrelCodeEdit::ringCurrentText() const
{
    return clipboardRingWindow() ? clipboardRingWindow()->currentText() : QString();
}

void OmbrelCodeEdit::ringNextItem()
{
    if (clipboardRingWindow())
        clipboardRingWindow()->nextItem();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("OmbrelCodeEdit::setWindowServices", "main window services", "editors open nothing and see no project",
           [] { return OmbrelCodeEdit::hasWindowServices(); });
// Each test is a function rather than a value, so that the report sees what is installed when it
// asks and not when the program was loaded.
DRAVO_SEAM("OmbrelCodeEdit::setDebugServices", "main window", "editors see no debugger",
           [] { return OmbrelCodeEdit::hasDebugServices(); });
DRAVO_SEAM("OmbrelCodeEdit::setSourceControl", "project explorer", "the first change of a file never checks it out",
           [] { return OmbrelCodeEdit::hasSourceControl(); });
