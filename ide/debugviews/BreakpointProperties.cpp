/*
 * Turns one breakpoint row into the property values that a properties window shows, and takes an
 * edited text back into the row. A static table becomes a set of property classes on first use,
 * and the values of different rows share them. Each value ties one class to a row and its store,
 * and the class's save name decides which field an edit writes. After the write the store takes a
 * planted breakpoint out and applies the rows again, so an edit acts on the debugger at once while
 * debugging. Choices for the enumerations come from the debugger and are refilled whenever a list
 * is built.
 */
#include "ide/debugviews/BreakpointProperties.h"

#include "debugger/symdbgif.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "target/DebuggerBreakpoint.h"

#include <QHash>

#include <vector>

namespace {

// Plain pointers to literals, so that the table can be constexpr; the strings become QString when
// Classes is built.
struct ClassRow {
    const char *saveName;
    PropertyClass::Type type;
    const char *group;
    const char *shortText;
    const char *longText;
};

// save name, type, group, short and long description (no page, no default).
constexpr ClassRow classRows[] = {
    {"filename", PropertyClass::FileName, "Persistent", "File Name", "The source file name the breakpoint is set on."},
    {"linenumber", PropertyClass::Integer, "Persistent", "Line Number", "The line number the breakpoint is set on."},
    {"expression", PropertyClass::String, "Persistent", "Expression", "The expression the breakpoint is set on."},
    {"condition", PropertyClass::String, "Persistent", "Condition",
     "The breakpoint stops only where this expression is true (not zero), evaluated at each hit."},
    {"count", PropertyClass::Integer, "Persistent", "Ignore Count", "The number of times to ignore the breakpoint."},
    {"currentcount", PropertyClass::Integer, "Current", "Ignore Count Value", "The current ignore count value."},
    {"currentaddress", PropertyClass::String, "Current", "Start Address", "The start address of the breakpoint."},
    {"currentsize", PropertyClass::Integer, "Current", "Size", "The size of the breakpoint."},
    {"currentmisc", PropertyClass::String, "Current", "Other", "Other information on the breakpoint."},
    {"currentreason", PropertyClass::String, "Current", "Reason", "Reason for no current breakpoint."},
    {"useHW", PropertyClass::Boolean, "Persistent", "Use Hardware Breakpoint",
     "Use a hardware breakpoint rather than a software breakpoint."},
    {"hardware", PropertyClass::Enumeration, "Persistent", "Hardware Breakpoint", "The hardware breakpoint to use."},
    {"trigger", PropertyClass::Enumeration, "Persistent", "Trigger Type", "Specify the breakpoint trigger type."},
    {"action", PropertyClass::Enumeration, "Persistent", "Action Type", "Specify the breakpoint action."},
    {"permanent", PropertyClass::Boolean, "Persistent", "Permanent Breakpoint", "Shows whether the breakpoint is permanent."},
};

// Holds the property classes twice: owned keeps them alive, byName finds them by save name.
// Neither is changed after the constructor.
struct Classes {
    Classes()
    {
        for (const ClassRow &r : classRows) {
            owned.push_back(std::make_unique<PropertyClass>(QString::fromLatin1(r.saveName), r.type, QString(),
                                                            QString::fromLatin1(r.group), QString::fromLatin1(r.shortText),
                                                            QString::fromLatin1(r.longText)));
            // The pointer stays valid while the vector grows, because growing moves the unique_ptr
            // and not the object it owns.
            byName.insert(QString::fromLatin1(r.saveName), owned.back().get());
        }
    }
    std::vector<std::unique_ptr<PropertyClass>> owned;
    QHash<QString, PropertyClass *> byName;
};

Classes &classes()
{
    // Built by the first call and kept until the program ends, so a class pointer handed out
    // earlier does not go stale between property lists.
    static Classes c;
    return c;
}

// The "Yes" here is the exact text setPropertyValue compares with for useHW; the two have to
// change together.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

PropertyClass *breakpointPropertyClass(const QString &saveName)
{
    // A name that is not in the table gives null. breakpointProperties uses the result directly,
    // so the names it passes must match the save names in classRows letter for letter.
    return classes().byName.value(saveName);
}

BreakpointPropertyValue::BreakpointPropertyValue(PropertyClass *propertyClass, BreakpointListItem *row,
                                                 BreakpointStore *store, const QString &text)
    : PropertyValue(propertyClass), m_row(row), m_store(store), m_text(text)
{
    setTransient(true);
    setVisible(true);
}

void BreakpointPropertyValue::setPropertyValue(const QString &text)
{
    // Kept before the row is looked for, so propertyValue returns the entered text even when the
    // row is gone.
    m_text = text;
    // The properties window may outlive the row it was showing.
    if (!m_store || !m_store->contains(m_row))
        return;
    // A save name without a branch below writes no field, but the rows are still applied again at
    // the end.
    const QString name = propertyClass()->saveName();
    BreakpointListItem *r = m_row;
    if (name == QLatin1String("filename")) {
        r->filename = Path(text);
    } else if (name == QLatin1String("linenumber")) {
        // Signed, as the session stores it: an address row's -1 shows as an empty text and
        // stays -1; a text that is not a number gives line 0.
        if (!text.trimmed().isEmpty())
            r->line = text.trimmed().toInt();
    } else if (name == QLatin1String("expression")) {
        // An expression takes precedence over file and line when the breakpoint is set. Emptying
        // it turns the row back into one on its file and line.
        r->expression = text;
    } else if (name == QLatin1String("condition")) {
        r->condition = text.trimmed();
    } else if (name == QLatin1String("count")) {
        // A text that is not an unsigned number, such as "abc" or "-1", gives 0, which ignores no
        // hits.
        r->counter = text.trimmed().toUInt();
    } else if (name == QLatin1String("useHW")) {
        r->useHW = text == QLatin1String("Yes");
    } else if (name == QLatin1String("hardware")) {
        r->hardwareBreakpoint = text;
    } else if (name == QLatin1String("trigger")) {
        // "Default" is the shown name of an empty trigger. The store treats an empty trigger as a
        // code breakpoint when it maps addresses to lines, and loadSession makes the same change.
        r->trigger = text == QLatin1String("Default") ? QString() : text;
    } else if (name == QLatin1String("action")) {
        r->action = text;
    }
    // Takes out what is planted and runs check() over the rows, with signals sent on the way. That
    // is why the row is looked up again before it is read below.
    m_store->updateBreakpoint(r);
    // The edit made the debugger refuse the row (an expression without an address): said at
    // once, not only in the row's reason. The store says the refusals of a condition and of the
    // hardware itself, once per change (the same text committed again says nothing new).
    if (m_store->contains(r) && r->state == BreakpointInvalid && !r->reason.isEmpty()
        && !BreakpointStore::saysRefusal(r->reason))
        m_store->host()->showError(QStringLiteral("%1: %2").arg(r->title(), r->reason));
}

std::unique_ptr<PropertyValueList> breakpointProperties(BreakpointListItem *row, BreakpointStore *store)
{
    auto list = std::make_unique<PropertyValueList>();
    // May be null. The hardware and action choices are then empty, and the trigger offers
    // "Default" alone.
    SymbolicDebuggerInterface *d = store->debugger();
    auto add = [&](const char *name, const QString &text, bool editable) {
        auto *v = new BreakpointPropertyValue(breakpointPropertyClass(QString::fromLatin1(name)), row, store, text);
        v->setReadOnly(!editable);
        // A half-typed file name, expression or condition would set the breakpoint somewhere
        // else, or stop the running program at once: stored when the edit is finished.
        v->setCommitsWhenFinished(true);
        // From here the list owns the value; the pointer returned below is only borrowed.
        list->append(v);
        return v;
    };
    add("filename", row->filename.osPathQString(), true);
    add("linenumber", row->line == -1 ? QString() : QString::number(row->line), true);
    add("count", QString::number(row->counter), true);
    add("useHW", yesNo(row->useHW), true);
    // The class is shared by the rows, so its choices are those of the latest call and not of one
    // row. They are read afresh because the debugger can differ from one call to the next.
    breakpointPropertyClass(QStringLiteral("hardware"))->setEnumerates(d ? d->getHardwareBreakPoints(QString()) : QStringList());
    add("hardware", row->hardwareBreakpoint, true);
    add("expression", row->expression, true);
    // An exception row is switched on or off in the debugger by its name alone, so a condition
    // would have no effect there.
    if (!row->isException())
        add("condition", row->condition, true);
    breakpointPropertyClass(QStringLiteral("trigger"))
        ->setEnumerates(QStringList{QStringLiteral("Default")} + (d ? d->getBreakTriggers() : QStringList()));
    add("trigger", row->trigger, true);
    breakpointPropertyClass(QStringLiteral("action"))->setEnumerates(d ? d->getBreakActions() : QStringList());
    add("action", row->action, true);
    add("permanent", yesNo(row->permanent), true);
    // These texts are a snapshot: a count that rises later shows only when the list is built
    // again. A row with neither a breakpoint nor a reason, such as one just disabled while
    // debugging, gets none of the four current values.
    if (row->breakpoint) {
        add("currentcount", QString::number(row->breakpoint->getCount()), false);
        add("currentaddress", row->breakpoint->getAddress(), false);
        add("currentsize", QString::number(row->breakpoint->getSize()), false);
    } else if (!row->reason.isEmpty()) {
        add("currentreason", row->reason, false);
    }
    return list;
}
