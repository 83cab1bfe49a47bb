// The proportional splitter offscreen: shares of a new splitter, the settings keys of its
// owners, saving and loading per perspective, the insensitive splitter's one load per show,
// and hiding itself when every pane is hidden.
#include "ui/docking/docking/OmbrelSplitter.h"

#include "foundation/Settings.h"
#include "tests/common/Waiting.h"
#include "ui/docking/tests/DockingFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>

namespace {

using dravo::test::DockingFixture;

class SplitterTest : public DockingFixture
{
protected:
    // A splitter of the given width with a label per fraction, shown and laid out.
    OmbrelSplitter *make(QWidget *parent, const char *name, const QList<float> &fractions, int width)
    {
        auto *s = new OmbrelSplitter(fractions, parent, name);
        for (qsizetype i = 0; i < fractions.size(); ++i)
            s->addWidget(new QLabel(QStringLiteral("pane %1").arg(i)));
        s->setGeometry(0, 0, width, 100);
        return s;
    }
    QString stored(const QString &key) const { return settings->getSettings(1)->readEntry(key); }
    // The insensitive splitter "Options Splitter" of the dialog "Options", two labelled panes,
    // with "100,300" saved for it.
    OmbrelSplitter *optionsSplitter(QDialog &dialog)
    {
        settings->getSettings(1)->writeEntry(optionsKey, QStringLiteral("100,300"));
        dialog.setObjectName(QStringLiteral("Options"));
        auto *s = new OmbrelSplitter({0.5f, 0.5f}, &dialog, "Options Splitter");
        s->setPerspectiveSensitive(false);
        s->setHandleWidth(0);
        s->addWidget(new QLabel(QStringLiteral("left")));
        s->addWidget(new QLabel(QStringLiteral("right")));
        s->setGeometry(0, 0, 400, 100);
        dialog.resize(400, 100);
        return s;
    }
    const QString optionsKey = QStringLiteral("Environment/Options/Splitters/Options Splitter");
};

TEST_F(SplitterTest, FractionsShareTheExtentPlusOne)
{
    const struct
    {
        QList<float> fractions;
        int width;
        QList<int> expected;
    } cases[] = {
        {{0.25f, 0.5f, 0.25f}, 900, {225, 450, 225}}, // 0.25 x 901 = 225.25, 0.5 x 901 = 450.5
        {{0.5f, 0.5f}, 600, {300, 300}},
        {{0.1f, 0.9f}, 1000, {100, 900}},
    };
    for (const auto &c : cases) {
        OmbrelSplitter *s = make(main, "Main Splitter", c.fractions, c.width);
        s->setHandleWidth(0);
        s->loadState(QStringLiteral("Standard"));
        // The computed list is what the splitter was given (a handle takes no room here).
        EXPECT_EQ(s->sizes(), c.expected) << c.width;
        delete s;
    }
}

TEST_F(SplitterTest, SavesUnderOwnerSplitterAndPerspective)
{
    OmbrelSplitter *s = make(main, "Main Splitter", {0.3f, 0.7f}, 1000);
    s->setHandleWidth(0);
    s->setSizes({300, 700});
    s->saveState(QStringLiteral("Debug"));
    EXPECT_EQ(stored("Environment/MainWindow/Splitters/Main Splitter/Debug"), "300,700");

    // A perspective never saved falls back to the fractions, even with Debug saved.
    s->setSizes({500, 500});
    s->loadState(QStringLiteral("Standard"));
    EXPECT_EQ(s->sizes(), QList<int>({300, 700}));
    s->setSizes({600, 400});
    s->loadState(QStringLiteral("Debug"));
    EXPECT_EQ(s->sizes(), QList<int>({300, 700}));

    // The owner is the nearest dialog, whatever lies between; an insensitive splitter
    // ignores the name.
    QDialog dialog(main);
    dialog.setObjectName(QStringLiteral("Project Manager"));
    auto *inner = new QWidget(&dialog);
    OmbrelSplitter *d = make(inner, "Project Manager Main Splitter", {0.5f, 0.5f}, 400);
    d->setPerspectiveSensitive(false);
    EXPECT_EQ(d->settingKey(QStringLiteral("Debug")), "Environment/Project Manager/Splitters/Project Manager Main Splitter");
    EXPECT_EQ(s->settingKey(QStringLiteral("Debug")), "Environment/MainWindow/Splitters/Main Splitter/Debug");
}

// The main window loads its splitters before it has its size: the shares hold once it has
// one, a pane shown later gets its share (not a strip), and a drag ends the keeping.
TEST_F(SplitterTest, PerspectiveSharesHoldUntilTheUserDrags)
{
    main->resize(1000, 400);
    main->show();
    OmbrelSplitter *s = make(main, "Main Splitter", {0.2f, 0.6f, 0.2f}, 100);
    s->setHandleWidth(0);
    s->widget(0)->hide();
    s->show();
    s->loadState(QStringLiteral("Standard"));
    s->setGeometry(0, 0, 1000, 100);
    // The left pane hidden: the other two share 0.6 : 0.2 of the width.
    DRAVO_WAIT_EQ(s->sizes(), QList<int>({0, 750, 250}));

    // Shown later, the left pane gets its fraction of the whole.
    s->widget(0)->show();
    DRAVO_WAIT_EQ(s->sizes(), QList<int>({200, 600, 200}));

    // A saved size of 0 (a pane hidden when the sizes were saved) is its fraction once shown.
    s->widget(0)->hide();
    DRAVO_WAIT_EQ(s->sizes(), QList<int>({0, 750, 250}));
    s->saveState(QStringLiteral("Debug"));
    s->setGeometry(0, 0, 200, 100);
    s->loadState(QStringLiteral("Debug"));
    s->setGeometry(0, 0, 1000, 100);
    DRAVO_WAIT_EQ(s->sizes(), QList<int>({0, 750, 250}));
    s->widget(0)->show();
    DRAVO_WAIT_EQ(s->sizes(), QList<int>({167, 625, 208}));

    // The user's drag (the sizes a handle gives and the signal it sends) is kept through a
    // pane hidden and shown again.
    s->setSizes({300, 400, 300});
    emit s->splitterMoved(300, 1);
    const QList<int> dragged = s->sizes();
    s->widget(2)->hide();
    s->widget(2)->show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(s->sizes(), dragged);
}

TEST_F(SplitterTest, SavedTextsAreReadLeniently)
{
    const struct
    {
        const char *text;
        QList<int> sizes;
    } cases[] = {
        {"250,780,300", {250, 780, 300}}, {"250,,300", {250, 300}}, {"x,40", {0, 40}}, {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OmbrelSplitter::parseSizes(c.text), c.sizes) << c.text;
    EXPECT_EQ(OmbrelSplitter::formatSizes({250, 780, 300}), "250,780,300");
}

// An insensitive splitter loads its saved sizes once per show: a drag survives later layout
// hints (a pane that changes), and the sizes are saved when it goes.
TEST_F(SplitterTest, InsensitiveSplitterKeepsADragThroughLayoutHints)
{
    {
        QDialog dialog;
        OmbrelSplitter *s = optionsSplitter(dialog);
        auto *left = static_cast<QLabel *>(s->widget(0));
        dialog.show();
        DRAVO_WAIT_EQ(s->sizes(), QList<int>({100, 300}));

        s->setSizes({250, 150}); // the user's drag
        left->setText(QStringLiteral("a much longer text than before")); // a layout hint
        left->hide();
        left->show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(s->sizes(), QList<int>({250, 150}));
    }
    EXPECT_EQ(stored(optionsKey), "250,150");
}

// A splitter whose panes are all hidden keeps the sizes saved before, not a row of zeros.
TEST_F(SplitterTest, InsensitiveSplitterWithNoPaneShownKeepsItsSizes)
{
    {
        QDialog dialog;
        OmbrelSplitter *s = optionsSplitter(dialog);
        dialog.show();
        QApplication::processEvents();
        s->widget(0)->hide();
        s->widget(1)->hide();
        QApplication::processEvents();
    }
    EXPECT_EQ(stored(optionsKey), "100,300");
}

TEST_F(SplitterTest, HidingEveryPaneHidesTheSplitter)
{
    main->show();
    OmbrelSplitter *s = make(main, "Main Splitter", {0.5f, 0.5f}, 400);
    s->show();
    QSignalSpy hidden(s, &OmbrelSplitter::allWidgetsHidden);
    s->widget(0)->hide();
    QApplication::processEvents();
    EXPECT_EQ(hidden.count(), 0);
    s->widget(1)->hide();
    DRAVO_WAIT_EQ(hidden.count(), 1);
    EXPECT_TRUE(s->isHidden());
}

} // namespace
