/*
 * Takes one target from its name through connection, erasing, programming and verification, and
 * prints the source or disassembly where the program stopped. setTarget comes first and
 * connectTarget next: the download and reset steps throw without a connected target. The debugger
 * and the console are reached through the host, which may be absent; output is then dropped, while
 * work that needs the debugger throws. Stop handling and the debugger's call-backs share one cache
 * holding the lines of a single source file.
 */
#include "loader/Loader.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "debugger/TextVariableView.h"
#include "expr/ParserException.h"
#include "expr/loadfile/AddressRanges.h"
#include "foundation/HException.h"
#include "foundation/Settings.h"
#include "foundation/TextUtils.h"
#include "loader/TextProgressBar.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "script/ESContext.h"
#include "script/ESObject.h"
#include "target/DebuggerBreakpoint.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// A property that does not exist reads as an empty string, the same as one that is set but empty.
QString settingText(const char *key)
{
    PropertyValue *value = EnvironmentSettings::findProperty(QString::fromLatin1(key));
    return value ? value->propertyValue() : QString();
}

// Empty parts are dropped, so "a;;b" gives two entries and an empty setting gives none.
QStringList settingList(const char *key)
{
    PropertyValue *value = EnvironmentSettings::findProperty(QString::fromLatin1(key));
    return value ? value->propertyValue().split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
}

// The children of "objects" in a target definition document.
QList<QDomElement> targetElements(const QDomDocument &document)
{
    QList<QDomElement> elements;
    // Without an "objects" element this is a null element, whose first child is null too, so the
    // list comes back empty.
    const QDomElement objects = document.documentElement().firstChildElement(QStringLiteral("objects"));
    for (QDomElement e = objects.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements << e;
    return elements;
}

// The user's targets from the setting "Target/Targets"; an XML error raises its message.
QList<QDomElement> userTargets(QDomDocument &document)
{
    const QString text = settingText("Target/Targets");
    // Returned before parsing, because an empty text is an XML error and would raise instead of
    // meaning "no user targets".
    if (text.isEmpty())
        return {};
    QString message;
    int line = 0, column = 0;
    if (!document.setContent(text, &message, &line, &column)) {
        // The settings file is named in the message only when the environment exists and its store
        // has a path; otherwise the place is left out.
        const Settings *store = environment ? environment->getSettings(EnvironmentPropertyValue::ProductScope) : nullptr;
        const QString place = store && !store->path().isEmpty()
            ? QStringLiteral(" in ") + store->path().osPathQString()
            : QString();
        throw HException(QStringLiteral("The setting \"Target/Targets\"%1, line %2, column %3: %4")
                             .arg(place)
                             .arg(line)
                             .arg(column)
                             .arg(message));
    }
    return targetElements(document);
}

// A default target's shown text and key.
void defaultTargetNames(const QDomElement &e, QString &shown, QString &key)
{
    // An element without a name is known by its tag: the key is the tag itself, while the shown
    // text is the factory's description if it lists that kind. With a name, both are that name.
    if (!e.hasAttribute(QStringLiteral("name"))) {
        const TargetInterfaceInfo *info = TargetInterfaceFactory::instance()->info(e.tagName().toLatin1().constData());
        shown = info ? QString::fromLatin1(info->description) : e.tagName();
        key = e.tagName();
    } else {
        shown = key = e.attribute(QStringLiteral("name"));
    }
}

// A missing definitions file means there are no default targets; it is not an error.
QList<QDomElement> defaultTargets(QDomDocument &document)
{
    const QString file = TargetInterfaceFactory::defaultTargetsDefinitionsFile();
    if (!QFileInfo::exists(file))
        return {};
    loadQDomDocumentFromFile(document, file, QStringLiteral("DravoOmbrel_Target_Definition_File"));
    return targetElements(document);
}

// The short name is preferred, and a null or empty one falls back to the class name. setTarget
// accepts both forms.
QString rowName(const TargetInterfaceInfo &row)
{
    return QString::fromLatin1(row.shortname && *row.shortname ? row.shortname : row.classname);
}

} // namespace

Loader::Loader() : progressBar_(std::make_unique<TextProgressBar>(80)) {}

// The records in the list are owned here; the DebuggerBreakpoint each one points to is not deleted
// with it.
Loader::~Loader()
{
    qDeleteAll(breakpoints);
}

// Never returns null: a missing host or debugger throws, so callers use the result without a
// check.
SymbolicDebuggerInterface *Loader::dbg()
{
    SymbolicDebuggerInterface *d = host ? host->debugger() : nullptr;
    if (!d)
        throw HException("no debugger");
    return d;
}

void Loader::show(const QStringList &lines)
{
    if (host)
        host->showOutput(lines);
}

// ---- targets and connection -------------------------------------------------------------------

bool Loader::createTargetInterface(const char *className)
{
    // The new target is made before reset() destroys the old one, so both exist for a moment. When
    // nothing can be made the old one is gone all the same, and targetInfo_ is cleared with it.
    targetInterface_.reset(TargetInterfaceFactory::instance()->create(className));
    targetInfo_ = targetInterface_ ? TargetInterfaceFactory::instance()->info(className) : nullptr;
    // Nothing in the loader reads a simulator's trace or execution counts (no view shows them,
    // and no command or script reaches them): its core runs without keeping them.
    if (auto *simulator = dynamic_cast<ARMSimulatorTargetInterface *>(targetInterface_.get()))
        simulator->setExecutionRecordsKept(false);
    return targetInterface_ != nullptr;
}

// The tag selects the kind of target, and each attribute whose name equals a property's save name
// sets that property. Properties without an attribute keep their values, and attributes without a
// property are ignored.
bool Loader::createTargetInterface(const QDomElement &element)
{
    if (!createTargetInterface(element.tagName().toLatin1().constData()))
        return false;
    PropertyValueList list;
    targetInterface_->getProperties(list);
    for (PropertyValue *value : std::as_const(list)) {
        const QString name = value->propertyClass()->saveName();
        if (element.hasAttribute(name))
            value->setValue(element.attribute(name));
    }
    return true;
}

// Tries the user's targets, then the default targets, then the name as a class name and last as a
// short name. The first one that can be made wins, so a user's target hides a built-in kind of the
// same name.
void Loader::setTarget(const QString &name)
{
    // The old target is disconnected and destroyed before the search, so a name that fails leaves
    // no target selected.
    if (targetInterface_) {
        if (targetInterface_->isConnected())
            targetInterface_->disconnect();
        targetInterface_.reset();
        targetInfo_ = nullptr;
    }
    // A kind the factory lists but cannot make (the probe targets) is named in the refusal.
    const TargetInterfaceFactory *factory = TargetInterfaceFactory::instance();
    const TargetInterfaceInfo *listed = nullptr;
    // Keeps the first listed kind that could not be made; later failures do not replace it, so the
    // refusal describes the earliest match in the search order.
    const auto note = [&](const QByteArray &className) {
        if (!listed)
            listed = factory->info(className.constData());
    };
    QDomDocument user;
    for (const QDomElement &e : userTargets(user)) {
        if (e.attribute(QStringLiteral("name")) != name)
            continue;
        if (createTargetInterface(e))
            return;
        // A match that cannot be made does not end the search: a later entry or a class of the
        // same name may still work.
        note(e.tagName().toLatin1());
    }
    QDomDocument defaults;
    const QStringList initialised = settingList("Target/Initialised Targets");
    for (const QDomElement &e : defaultTargets(defaults)) {
        QString shown, key;
        defaultTargetNames(e, shown, key);
        // The name is compared with the shown text but the exclusion with the key. For an element
        // without a name these differ: the user types the description, while "Target/Initialised
        // Targets" holds the tag.
        if (shown != name || initialised.contains(key))
            continue;
        if (createTargetInterface(e))
            return;
        note(e.tagName().toLatin1());
    }
    const QByteArray latin = name.toLatin1();
    if (createTargetInterface(latin.constData()))
        return;
    note(latin);
    if (const char *className = factory->classnameFromShortname(latin.constData())) {
        if (createTargetInterface(className))
            return;
        note(QByteArray(className));
    }
    // A kind that is known but cannot be made gets its own message; the full listing is for names
    // that matched nothing. Passing both strings to one arg() call fills them in a single pass, so
    // a "%2" inside the name stays as typed.
    if (listed)
        throw HException(QStringLiteral("cannot use target interface \"%1\" (%2): this program cannot drive this "
                                        "kind of target")
                             .arg(name, QString::fromLatin1(listed->description)));
    throw HException(QStringLiteral("unknown target \"%1\"\n\n").arg(name) + listTargets());
}

QString Loader::listTargets()
{
    // The dash counts equal the lengths of the headings, 29 here and 25 below, so a changed
    // heading needs a new count.
    QStringList lines = {QStringLiteral("DravoOmbrel Target Interfaces"), QString(29, QLatin1Char('-'))};
    QDomDocument user;
    for (const QDomElement &e : userTargets(user)) {
        const QString name = e.attribute(QStringLiteral("name"));
        // A user's target is listed only if it has a name to select it by and the factory knows
        // its kind.
        if (!name.isEmpty() && TargetInterfaceFactory::instance()->info(e.tagName().toLatin1().constData()))
            lines << name;
    }
    QDomDocument defaults;
    const QStringList initialised = settingList("Target/Initialised Targets");
    for (const QDomElement &e : defaultTargets(defaults)) {
        QString shown, key;
        defaultTargetNames(e, shown, key);
        // The same exclusion as in setTarget, so a default target that is skipped there is not
        // offered here.
        if (!initialised.contains(key))
            lines << shown;
    }
    lines << QString() << QStringLiteral("Default Target Interfaces") << QString(25, QLatin1Char('-'));
    for (const TargetInterfaceInfo &row : TargetInterfaceFactory::instance()->infos)
        lines << rowName(row);
    return lines.join(QLatin1Char('\n'));
}

TargetInterface *Loader::targetInterface()
{
    if (!targetInterface_)
        throw HException("No target selected");
    return targetInterface_.get();
}

void Loader::connectTarget()
{
    TargetInterface *t = targetInterface();
    if (t->isConnected())
        throw HException("Target already connected");
    // The project's settings are passed on before the selected connection is read and opened.
    // Without a host the target gets a null project and an empty configuration name.
    t->syncSettingsWithProject(host ? host->activeProject() : nullptr, host ? host->buildConfiguration() : QString());
    t->connect(t->getSelectedConnection(), true);
}

void Loader::disconnectTarget()
{
    TargetInterface *t = targetInterface();
    if (!t->isConnected())
        throw HException("Target is not connected");
    t->disconnect();
}

void Loader::resetTarget()
{
    TargetInterface *t = targetInterface();
    if (!t->isConnected())
        throw HException("Target is not connected");
    t->reset(false, false);
}

// ---- download ---------------------------------------------------------------------------------

void Loader::downloadLoadFiles(bool download, bool verify)
{
    TargetInterface *t = targetInterface();
    if (!t->isConnected())
        throw HException("Target is not connected");
    // Sorting and the checks for overlap and fit come before loadBegin and the first erase, so
    // files refused here leave the target's memory as it was.
    loadFiles_.sort();
    if (loadFiles_.overlap())
        throw HException("cannot download multiple load files because they overlap");
    for (const LoadFileListItem &item : loadFiles_)
        t->checkLoadFileFits(item.loadFile);
    if (!loaderName.isEmpty()) {
        const QStringList names = t->allMemoryInterfaces();
        // The name must be one the target itself reports; any other raises the list of those it
        // has.
        if (!names.contains(loaderName)) {
            QString text = QStringLiteral("Supported loaders:");
            for (const QString &n : names)
                text += QStringLiteral("\n\t") + n;
            throw HException(text);
        }
        t->selectMemoryInterface(loaderName);
        t->loadBegin();
        TargetMemoryInterface *memory = t->getSelectedMemoryInterface();
        const LoadFileListItem &first = loadFiles_.items().first();
        LoadFileSections &all = first.loadFile->loadFileSections();
        const LoadFileSectionList &sections = all.sections();
        const unsigned long length = all.length();
        // One object passes through erasing, downloading and verifying, so what a call records in
        // it is there for the next. When only verifying, it is still empty.
        AddressRanges ranges;
        if (download) {
            t->eraseSections(memory, &ranges, sections, length, false, false, true);
            t->downloadSections(memory, &ranges, sections, length, false, false);
            t->flushMemoryInterfaces();
        }
        if (verify && !t->verifySections(memory, &ranges, sections, length, false, false))
            throw HException(QStringLiteral("Verification of ") + QString::fromLocal8Bit(first.name) +
                             QStringLiteral(" has failed"));
        t->loadEnd();
        t->selectMemoryInterface(QString());
        return;
    }
    t->loadBegin();
    // loadBegin must be paired with loadEnd on failure too, including the verification error
    // thrown below; the exception then goes on unchanged.
    try {
        if (download) {
            // Either the whole memory is erased once or each file's part is. Both finish before
            // the first download, because files may share an erase block and a later erase would
            // wipe data just written.
            if (!t->loaderEraseAll()) {
                for (const LoadFileListItem &item : loadFiles_)
                    t->eraseLoadFile(item.loadFile, item.name.constData(), false, true);
            } else {
                t->eraseAll();
            }
            for (const LoadFileListItem &item : loadFiles_)
                t->downloadLoadFile(item.loadFile, item.name.constData(), false, true);
            // Flushed after the last file and before verification reads the memory back.
            t->flushMemoryInterfaces();
        }
        // Independent of the download: with download false the files are only compared with what
        // the target already holds. The first file that differs ends the loop.
        if (verify)
            for (const LoadFileListItem &item : loadFiles_)
                if (!t->verifyLoadFile(item.loadFile, item.name.constData(), false, false))
                    throw HException(QStringLiteral("Verification of ") + QString::fromLocal8Bit(item.name) +
                                     QStringLiteral(" has failed"));
    } catch (...) {
        t->loadEnd();
        throw;
    }
    t->loadEnd();
}

// ---- call-backs -------------------------------------------------------------------------------

void Loader::progress(int done, int total, const char *what, const char *unit, bool)
{
    // Without a host the bar is still drawn, whereas message() stays silent unless a host is
    // verbose and not quiet.
    if (!host || !host->quiet())
        progressBar_->progress(done, total, what, unit);
}

void Loader::message(const QString &text)
{
    if (host && host->verbose() && !host->quiet())
        progressBar_->message(text);
}

bool Loader::debugStartupComplete() const
{
    // Does not use dbg(), which would throw: a missing host or debugger simply counts as a startup
    // not yet complete.
    SymbolicDebuggerInterface *d = host ? host->debugger() : nullptr;
    return d && d->isStartupComplete();
}

unsigned Loader::evaluateExpression(const QString &expression)
{
    ExpressionType value;
    // An expression that cannot be evaluated gives 0, while a missing debugger throws. The context
    // is a default one, not the current frame.
    if (!dbg()->evaluateExpression(ExpressionContext{}, expression, value))
        return 0;
    return unsigned(value.getUInteger());
}

bool Loader::getInstruction(unsigned address, bool flag, unsigned &instruction)
{
    return dbg()->getInstruction(address, flag, instruction);
}

void Loader::updateUI()
{
    if (host)
        host->updateUI();
}

bool Loader::executeJavaScript(const QString &text)
{
    if (host)
        host->execScript(text);
    return true;
}

// Lines count from 1, and a number outside the file or a file that cannot be read gives a null
// string. The call may replace the cached file that locate() last printed from.
QString Loader::getDebugSourceText(const Path &p, int line)
{
    updateSourceText(p);
    if (line >= 1 && line <= sourceLines.size())
        return sourceLines.at(line - 1);
    return QString();
}

// A box becomes one console line, "heading: text", or the text alone when the heading is empty.
// The icon and caption are not shown.
void Loader::debuggerMessageBox(int, const QString &, const QString &heading, const QString &text)
{
    show({heading.isEmpty() ? text : heading + QStringLiteral(": ") + text});
}

// ---- debugging state --------------------------------------------------------------------------

bpInfo *Loader::addBreakpoint(DebuggerBreakpoint *bp)
{
    // The list owns the record and the caller gets a plain pointer to it. Numbers come from a
    // counter starting at 1, not from the position in the list.
    auto *info = new bpInfo;
    info->number = nextBreakpointNumber++;
    info->breakpoint = bp;
    breakpoints.append(info);
    return info;
}

// A null argument finds the first record whose breakpoint was refused, since those hold a null
// pointer.
bpInfo *Loader::findBreakpoint(DebuggerBreakpoint *bp)
{
    for (bpInfo *info : std::as_const(breakpoints))
        if (info->breakpoint == bp)
            return info;
    return nullptr;
}

bpInfo *Loader::findBreakpoint(unsigned number)
{
    for (bpInfo *info : std::as_const(breakpoints))
        if (info->number == number)
            return info;
    return nullptr;
}

// The flag is set before locate(), which throws without a debugger; the stop is then recorded even
// if it cannot be shown.
void Loader::onBreakpoint()
{
    stopped = true;
    locate(0);
}

void Loader::updateSourceText(const Path &file)
{
    // A file that could not be read is tried again: it may have been found since.
    if (file == sourceTextFile && sourceTextError.isEmpty())
        return;
    // Emptied before the file is opened, because the failure path returns early and must leave no
    // lines of the previous file behind.
    sourceLines.clear();
    sourceTextFile = file;
    sourceTextError.clear();
    // The canonical path is tried first and the operating-system path second, so the error text
    // kept is that of the second attempt. An empty path is never opened.
    QFile f(file.canonicalPathQString());
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        f.setFileName(file.osPathQString());
        if (file.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            sourceTextError = file.isEmpty() ? QStringLiteral("No source file") : f.errorString();
            return;
        }
    }
    QTextStream in(&f);
    while (!in.atEnd())
        sourceLines << in.readLine();
}

void Loader::locate(unsigned frameIndex)
{
    SymbolicDebuggerInterface *d = dbg();
    // An index beyond the call stack prints nothing and leaves the previous frame and location in
    // place.
    if (int(frameIndex) >= d->numcalls())
        return;
    currentFrame = d->getFrame(int(frameIndex));
    QString scratch;
    // The debugger leaves the file and line alone where it finds none: they must not be the
    // stop before's.
    locatedFile = Path();
    locatedLine = 0;
    const bool found = d->locate(currentFrame, scratch, locatedFile, locatedFunction, locatedLine, locatedAddress);
    QStringList lines;
    if (sourceMode && (!found || locatedFile.isEmpty() || locatedLine <= 0)) {
        // No line information here: the address and function, as gdb shows such a stop.
        lines << QStringLiteral("0x%1 in %2 ()")
                     .arg(locatedAddress, 8, 16, QLatin1Char('0'))
                     .arg(locatedFunction.isEmpty() ? QStringLiteral("??") : locatedFunction);
    } else if (sourceMode) {
        updateSourceText(locatedFile);
        if (!sourceTextError.isEmpty()) {
            // gdb's line for a source it cannot read: the number, the file and the reason.
            lines << QStringLiteral("%1:\t%2: %3.").arg(locatedLine).arg(locatedFile.osPathQString(), sourceTextError);
        }
        const int first = sourceLinesBefore >= locatedLine ? 1 : locatedLine - sourceLinesBefore;
        const int last = qMin(locatedLine + sourceLinesAfter, int(sourceLines.size()));
        for (int n = first; n <= last; ++n)
            lines << QStringLiteral("%1:\t%2").arg(n).arg(sourceLines.at(n - 1));
    } else {
        // The disassembly has to be positioned at the address before its text is fetched into the
        // lines.
        d->locateDisassembly(locatedAddress);
        d->getDisassemblyText(lines);
    }
    show(lines);
}
