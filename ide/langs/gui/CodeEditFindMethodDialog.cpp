/*
 * Turns the method or include entries of a file into list rows and acts on the row that is
 * previewed or chosen. MethodMatchIterator adapts the MethodMatcher results to the narrowing
 * widget's records, and the dialog reads the line number and line text back out of the same
 * records: syncItem moves the editor there, while itemClicked closes the popup first and then
 * navigates. The navigator and the include resolver are process-wide, so one setting serves all
 * dialogs.
 */
#include "ide/langs/gui/CodeEditFindMethodDialog.h"

#include "foundation/Seams.h"
#include "ide/editor/CodeEdit.h"
#include "ide/langs/MethodMatcher.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPolygonF>

namespace {

// Built on the first call, so the hook can be set or queried during the static initialisation of
// another source file, whatever the order.
CodeEditFindMethodDialog::Navigator &navigatorSlot()
{
    static CodeEditFindMethodDialog::Navigator n;
    return n;
}

CodeEditFindMethodDialog::IncludeResolver &resolverSlot()
{
    static CodeEditFindMethodDialog::IncludeResolver r;
    return r;
}

QPixmap kindIcon(MethodMatch::Kind kind)
{
    // Small coloured marks: macro (include), fixme comment, function.
    const QColor colour = kind == MethodMatch::Include ? QColor(128, 64, 160)
                          : kind == MethodMatch::Fixme ? QColor(220, 140, 0)
                                                       : QColor(0, 120, 200);
    QPixmap p(12, 12);
    // A new QPixmap holds undefined pixels, so the fill has to come before the drawing. The
    // ellipse and the square end at 1.5 + 9 = 10.5 of 12, which leaves room for the outline.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    if (kind == MethodMatch::Function)
        painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    else if (kind == MethodMatch::Include)
        painter.drawRect(QRectF(1.5, 1.5, 9, 9));
    else
        painter.drawPolygon(QPolygonF({QPointF(6, 1), QPointF(11, 11), QPointF(1, 11)}));
    return p;
}

// The matcher's entries as list records; the 1-based line travels in the second text.
class MethodMatchIterator : public MatchIterator
{
public:
    MethodMatchIterator(bool methods, const Path &file) : m_matcher(methods, file) {}
    QList<MatchData> matches(const QString &filter) override
    {
        QList<MatchData> result;
        for (const MethodMatch &m : m_matcher.matches(filter)) {
            MatchData d;
            d.text = m.text;
            d.start = m.start;
            d.length = m.length;
            d.secondText = QString::number(m.number);
            d.thirdText = m.thirdText;
            d.pixmap = kindIcon(m.kind);
            result.append(d);
        }
        return result;
    }

private:
    MethodMatcher m_matcher;
};

} // namespace

void CodeEditFindMethodDialog::setNavigator(Navigator navigator)
{
    // An empty function clears the hook: hasNavigator then answers false and itemClicked uses the
    // editor itself for line entries.
    navigatorSlot() = std::move(navigator);
}

bool CodeEditFindMethodDialog::hasNavigator()
{
    return bool(navigatorSlot());
}

void CodeEditFindMethodDialog::setIncludeResolver(IncludeResolver resolver)
{
    resolverSlot() = std::move(resolver);
}

bool CodeEditFindMethodDialog::hasIncludeResolver()
{
    return bool(resolverSlot());
}

// The editor must not be null, since its path is read in the initialiser list.
CodeEditFindMethodDialog::CodeEditFindMethodDialog(bool methods, CodeEdit *edit, QWidget *parent, const char *name,
                                                   Qt::WindowFlags flags)
    : ChoiceNarrowingWidget(new MethodMatchIterator(methods, edit->filePath()), parent, name, flags, true),
      m_edit(edit), m_methods(methods)
{
    searchBox()->setDescription(methods ? QStringLiteral("Search Methods") : QStringLiteral("Search Includes"));
    searchBox()->setStatus(QStringLiteral("Working"));
}

QString CodeEditFindMethodDialog::locateInclude(const QString &includeLine, const Path &from, QString *fileName)
{
    bool system = false;
    const QString name = MethodMatcher::includeFileName(includeLine, &system);
    // Written before the early return and the searches, so that the caller can name the file in
    // its message when nothing is found.
    if (fileName)
        *fileName = name;
    if (name.isEmpty())
        return {};
    if (const IncludeResolver &resolve = resolverSlot()) {
        // A non-empty answer is returned as it is, without a check that the file exists; an empty
        // one falls through to the searches below.
        const QString found = resolve(system, name, from);
        if (!found.isEmpty())
            return found;
    }
    // A relative name is resolved against the current directory of the process here, not against
    // the including file.
    if (QFileInfo(name).isFile())
        return QFileInfo(name).absoluteFilePath();
    // With from at /src/a/x.cpp and the name b/y.h this gives /src/a/b/y.h. The condition below
    // rejects an empty from, which has no directory of its own.
    const QString beside = QFileInfo(from.osPathQString()).absolutePath() + QLatin1Char('/') + name;
    if (!from.isEmpty() && QFileInfo(beside).isFile())
        return beside;
    const QString installed = QTx::rootDirectory() + QStringLiteral("/include/") + name;
    if (QFileInfo(installed).isFile())
        return installed;
    return {};
}

void CodeEditFindMethodDialog::syncItem(int index)
{
    QListWidgetItem *item = listBox()->item(index);
    // The type check is what makes the static_cast below valid; a row of another kind leaves both
    // the status and the editor as they were.
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    const MatchData &m = static_cast<MatchListBoxItem *>(item)->match();
    // The index counts from 0 and the display from 1: index 2 in a list of 14 shows "3 of 14".
    searchBox()->setStatus(QStringLiteral("%1 of %2").arg(index + 1).arg(listBox()->count()));
    m_edit->gotoLineAndSelect(m.secondText.toInt(), m.thirdText);
}

void CodeEditFindMethodDialog::itemClicked(QListWidgetItem *item)
{
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    // The record is copied, and the editor pointer with it, because closeChosen may lead to the
    // deletion of the dialog and its items. The code after that call uses only locals and statics.
    const MatchData m = static_cast<MatchListBoxItem *>(item)->match();
    CodeEdit *edit = m_edit;
    closeChosen();
    // The text of the entry decides, not the mode of the dialog; simplified drops leading blanks,
    // so an indented #include line is recognised too.
    if (m.thirdText.simplified().startsWith(QLatin1String("#include"))) {
        QString name;
        const QString found = locateInclude(m.thirdText, edit->filePath(), &name);
        if (found.isEmpty()) {
            OmbrelMessageBox::popup(OmbrelMessageBox::Warning, QApplication::activeWindow(),
                                    QString::fromUtf8(Get_OMBREL_BRANDING()), QStringLiteral("Can't find include file"),
                                    QStringLiteral("Can't find the file '%1' for reading in any directory.").arg(name),
                                    OmbrelDialog::Ok | OmbrelDialog::Default);
            return;
        }
        if (const Navigator &go = navigatorSlot())
            go(Bookmark(Path(found), 1, -1), QString());
        return;
    }
    const int line = m.secondText.toInt();
    if (const Navigator &go = navigatorSlot())
        go(Bookmark(edit->filePath(), line, -1), m.thirdText);
    else
        edit->gotoLineAndSelect(line, m.thirdText);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("CodeEditFindMethodDialog::setNavigator", "editor services",
           "Find Include opens no file and Find Method leaves no place in the navigation history",
           [] { return CodeEditFindMethodDialog::hasNavigator(); });
DRAVO_SEAM("CodeEditFindMethodDialog::setIncludeResolver", "editor services",
           "Find Include looks beside the source only, never in the project's include directories",
           [] { return CodeEditFindMethodDialog::hasIncludeResolver(); });
