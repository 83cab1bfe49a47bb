// The target's reset script in the main window's debug start on the simulator target: the
// reset runs on the target worker, with the script in an engine of its own that reaches the
// "TargetInterface" object, and a script that fails fails its task in the task list with the
// script's message, told once when the start ends; no session runs.
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogItem.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "foundation/HException.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "target/TargetMemoryInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTreeWidget>

using namespace targettest;

namespace {

// A word in the middle of the board's RAM that the program never touches.
constexpr unsigned kMarkAddress = 0x20008000;
const QString kBeforeDownload = QStringLiteral("Preparing target for download");
const QString kBeforeRun = QStringLiteral("Preparing target for user application");

// The titles of the task cards, in order.
QStringList taskTitles(BuildLog &log)
{
    QStringList titles;
    if (QTreeWidget *list = log.findChild<QTreeWidget *>())
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (BuildLogItem *item = BuildLogItem::fromItem(list->topLevelItem(i)))
                titles << item->message();
    return titles;
}

// The last task card with the title, or null.
BuildLogItem *lastTask(BuildLog &log, const QString &title)
{
    QTreeWidget *list = log.findChild<QTreeWidget *>();
    if (!list)
        return nullptr;
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i)
        if (BuildLogItem *item = BuildLogItem::fromItem(list->topLevelItem(i)); item && item->message() == title)
            return item;
    return nullptr;
}

QStringList childTexts(const BuildLogItem *task)
{
    QStringList texts;
    for (int i = 0; task && i < task->childCount(); ++i)
        if (const BuildLogItem *row = BuildLogItem::fromItem(task->child(i)))
            texts << row->message();
    return texts;
}

} // namespace

TEST(ResetScriptTask, AResetScriptReachesTheTargetAndItsErrorFailsItsTask)
{
    Session s;
    ASSERT_TRUE(s.build());
    BuildLog log(nullptr, "#Build_Log");
    buildLog = &log;
    OmbrelScriptSystem system;
    s.window->setScriptSystem(&system);
    QStringList boxes;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        boxes << r.text + QStringLiteral(": ") + r.informativeText;
        return int(OmbrelDialog::Ok);
    });
    s.connect();
    ASSERT_TRUE(s.window->targetIsConnected());

    struct Case {
        const char *name;
        const char *script;
        const char *failure; // null: the session starts and stops in main
    };
    const Case cases[] = {
        {"an error of the script", "TargetInterface.pokeUint32(0x20008000, 1); TargetInterface.noSuchMethod()",
         "line 2: not a function object"},
        {"a thrown value", "throw 'board not powered'", "Uncaught exception: board not powered"},
        // The script's own way of failing, an HException out of a host object.
        {"Ombrel.SetError", "Ombrel.SetError('no power on the board')", "no power on the board"},
        // The object the script needs is there: it writes the mark the test reads back.
        {"a working script", "TargetInterface.pokeUint32(0x20008000, 0xC0FFEE)", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        log.clear();
        s.sim->project.set("target_reset_script", QString::fromLatin1(c.script));
        QString thrown;
        try {
            s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
        } catch (const HException &e) {
            thrown = e.message();
        }
        // The reset and the download are one operation on the target worker, where the
        // script runs in an engine of its own: the start goes on once it is back.
        while (s.window->targetBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        EXPECT_EQ(thrown, QString());
        EXPECT_FALSE(system.executing()) << "the window's script engine ran the reset script";
        // A failure is told once, by the start's end (not by the script system).
        const QStringList expectedBoxes = c.failure ? QStringList{QStringLiteral("Error reported: ")
                                                                  + QLatin1String(c.failure)}
                                                    : QStringList{};
        EXPECT_EQ(boxes, expectedBoxes) << boxes.join('\n').toStdString();
        // The reset before the download runs the script first.
        BuildLogItem *task = lastTask(log, kBeforeDownload);
        ASSERT_NE(task, nullptr) << taskTitles(log).join('\n').toStdString();
        EXPECT_TRUE(task->completed());
        if (c.failure) {
            EXPECT_EQ(task->outcome(), BuildLogItem::Outcome::Failed);
            EXPECT_EQ(task->m_errors, 1);
            EXPECT_EQ(childTexts(task).last(), QLatin1String(c.failure));
            EXPECT_TRUE(task->isExpanded()) << "the failed task opens on its error";
            EXPECT_EQ(task->data(1, Qt::AccessibleTextRole).toString(), QStringLiteral("failed, Completed, 1 error"));
            // The start ended there: no session, nothing downloaded after the failed reset.
            EXPECT_EQ(s.window->state(), Idle);
            EXPECT_EQ(taskTitles(log).filter(QStringLiteral("Downloading")), QStringList{});
            EXPECT_EQ(lastTask(log, kBeforeRun), nullptr);
        } else {
            EXPECT_EQ(task->outcome(), BuildLogItem::Outcome::Succeeded);
            EXPECT_EQ(task->m_errors, 0);
            BuildLogItem *beforeRun = lastTask(log, kBeforeRun);
            ASSERT_NE(beforeRun, nullptr) << taskTitles(log).join('\n').toStdString();
            EXPECT_EQ(beforeRun->outcome(), BuildLogItem::Outcome::Succeeded);
            ASSERT_TRUE(s.waitStopped());
            EXPECT_EQ(s.stopNow().frames.at(0).function, QStringLiteral("main"));
            EXPECT_EQ(s.sim->word(kMarkAddress), 0xC0FFEEu);
            s.window->debugStopClicked();
        }
    }
    OmbrelMessageBox::setHandler({});
    s.window->setScriptSystem(nullptr);
}

// A target's message outside any task (the stop, run and attach scripts' "Executing ..." lines)
// is a task card that is over once told: it shows succeeded, never running, though it is the
// last card of the list; a message inside a task is one of its lines.
TEST(ResetScriptTask, AMessageOutsideATaskIsACardThatHasEnded)
{
    Session s;
    ASSERT_TRUE(s.build());
    BuildLog log(nullptr, "#Build_Log");
    buildLog = &log;
    TargetInterfaceHelperFunctions *host = ide::targetviews::targetCallbacks();
    ASSERT_NE(host, nullptr);
    host->message(QStringLiteral("Executing stop script TargetInterface.stop()"));
    BuildLogItem *card = lastTask(log, QStringLiteral("Executing stop script TargetInterface.stop()"));
    ASSERT_NE(card, nullptr) << taskTitles(log).join('\n').toStdString();
    EXPECT_TRUE(card->completed());
    EXPECT_EQ(card->outcome(), BuildLogItem::Outcome::Succeeded);
    EXPECT_TRUE(card->data(1, Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("succeeded")));
    host->beginGroup(QStringLiteral("Preparing target for download"), TargetInterfaceHelperFunctions::Timed);
    host->message(QStringLiteral("Executing reset script S()"));
    BuildLogItem *task = lastTask(log, QStringLiteral("Preparing target for download"));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(childTexts(task), QStringList{QStringLiteral("Executing reset script S()")});
    EXPECT_FALSE(task->completed());
    host->endGroup(QString());
    EXPECT_TRUE(task->completed());
}
