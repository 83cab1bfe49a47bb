// The completion list over tens of thousands of names: what it reads of its model when it is
// shown, filled again and moved through (only about the rows it shows), and that it shows and
// moves exactly as Qt's own list view in list mode does, key by key, wheel turn and click, pixel
// for pixel; then the editor's keys on a popup of 40,000 rows.
#include "ide/editor/CodeEdit.h"
#include "ide/editor/SuggestionPopup.h"
#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

constexpr int manyRows = 40000;

// Names of varied lengths and four kinds of picture.
std::shared_ptr<CompletionCandidates> candidates(int n)
{
    auto c = std::make_shared<CompletionCandidates>();
    c->suggestions.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("sym%1_%2").arg(i, 5, 10, QLatin1Char('0')).arg(QString(i % 23, QLatin1Char('w')));
        c->suggestions.append(CollatedSuggestion{name, name + QStringLiteral("()"), i % 4});
    }
    return c;
}

std::vector<int> everyRow(int n, int step = 1)
{
    std::vector<int> rows;
    for (int i = 0; i < n; i += step)
        rows.push_back(i);
    return rows;
}

QPixmap picture(int kind)
{
    static const QColor colours[] = {Qt::darkGreen, Qt::darkBlue, Qt::darkRed, Qt::darkYellow};
    QPixmap p(16, 16);
    p.fill(colours[kind % 4]);
    return p;
}

// Every row the view asks an index of.
class CountingModel : public SuggestionListModel
{
public:
    using SuggestionListModel::SuggestionListModel;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override
    {
        if (!parent.isValid())
            asked.insert(row);
        return SuggestionListModel::index(row, column, parent);
    }
    mutable std::set<int> asked;
};

// Qt's list view in list mode with rows of one size, moved by the same keyboard moves: the
// reference the suggestion list is held to.
class ReferenceList : public QListView, public ListMoves<ReferenceList>
{
public:
    explicit ReferenceList(QWidget *parent) : QListView(parent), m_model(new SuggestionListModel(this))
    {
        setModel(m_model);
        setUniformItemSizes(true);
        setLayoutMode(QListView::SinglePass);
    }
    SuggestionListModel *suggestions() const { return m_model; }
    int count() const { return m_model->rowCount(); }
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentRow(int row)
    {
        const QModelIndex index = m_model->index(row, 0);
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    void jumpTo(int row) { setCurrentRow(row); }

protected:
    // As wide as the popup makes its list: the widest of the longest names and the scroll bar.
    void showEvent(QShowEvent *event) override
    {
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.font = font();
        option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
        option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        int widest = 0;
        for (int row : m_model->longestRows(50))
            widest = std::max(widest, itemDelegate()->sizeHint(option, m_model->index(row, 0)).width());
        int extra = 20;
        if (verticalScrollBar()->isVisibleTo(this))
            extra += verticalScrollBar()->width();
        setMinimumWidth(std::max(widest + extra, parentWidget()->width()));
        QListView::showEvent(event);
    }

private:
    SuggestionListModel *m_model;
};

// A list set up as the popup sets up its own, in a window of its own.
template <class List>
struct Shown {
    QWidget window;
    List *list;
    explicit Shown(std::function<List *(QWidget *)> make)
    {
        window.setFixedSize(320, 400);
        list = make(&window);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->viewport()->setFocusPolicy(Qt::NoFocus);
        list->setItemDelegate(new SuggestionBoxDelegate(list));
        list->setGeometry(0, 0, 300, 200);
    }
    // Rows as the editor gives them: the current one, and the top four rows above it when the
    // typed prefix matched.
    void fill(const std::shared_ptr<CompletionCandidates> &c, std::vector<int> rows, int current, bool matched)
    {
        list->suggestions()->setCandidates(c, std::move(rows), 3, picture);
        list->setCurrentRow(current);
        if (matched)
            list->setTopItem(std::max(0, current - 4));
    }
    // As high as nine rows (or the rows there are), as the editor makes the popup.
    void fitHeight()
    {
        if (list->count() > 0)
            list->setFixedHeight(std::min(list->count(), 9) * list->sizeHintForRow(0));
    }
};

TEST(SuggestionList, ShownFilledAndMovedItReadsOnlyAboutTheRowsItShows)
{
    CountingModel *model = nullptr;
    Shown<SuggestionListView> s([&](QWidget *parent) {
        auto *list = new SuggestionListView(parent, model = new CountingModel());
        model->setParent(list);
        return list;
    });
    const auto all = candidates(manyRows);
    SuggestionListView *list = s.list;
    struct Step {
        const char *name;
        std::function<void()> act;
        int extra; // rows beyond the pages around the shown ones (the width's longest names)
    } steps[] = {
        {"filled and shown", [&] {
             s.fill(all, everyRow(manyRows), 20000, true);
             s.fitHeight();
             s.window.show();
         }, 50},
        {"down", [&] { list->cursorDown(false); }, 0},
        {"page down", [&] { list->pageDown(); }, 0},
        {"end", [&] { list->end(); }, 0},
        {"page up", [&] { list->pageUp(); }, 0},
        {"home", [&] { list->home(); }, 0},
        {"up with wrap", [&] { list->cursorUp(true); }, 0},
        {"filtered again", [&] { s.fill(all, everyRow(manyRows, 2), 12345, true); }, 0},
        {"wheel", [&] {
             QWheelEvent wheel(QPointF(20, 20), list->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(list->viewport(), &wheel);
         }, 0},
        {"click", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 3 * list->rowHeight() + 2)); }, 0},
    };
    for (const Step &step : steps) {
        model->asked.clear();
        step.act();
        QApplication::processEvents();
        list->viewport()->repaint();
        const int page = std::max(1, list->numItemsVisible());
        EXPECT_LE(int(model->asked.size()), 3 * page + 4 + step.extra)
            << step.name << ": the list read " << model->asked.size() << " of " << list->count() << " rows";
    }
    EXPECT_EQ(list->count(), manyRows / 2);
}

// The list is as wide as its widest name (and its scroll bar): every row measured as the
// delegate measures it, after each change (new rows, the longest left out by the filter, a font,
// a picture size, rows added one by one), with candidates that list their names by length and
// without; showing the same rows again reads none of them for the width.
TEST(SuggestionList, ItIsAsWideAsItsWidestNameThroughNewRowsFontsAndPictures)
{
    for (const bool listedByLength : {true, false}) {
        CountingModel *model = nullptr;
        Shown<SuggestionListView> s([&](QWidget *parent) {
            auto *list = new SuggestionListView(parent, model = new CountingModel());
            model->setParent(list);
            return list;
        });
        SuggestionListView *list = s.list;
        // Names wider than the window, the longest at the end, away from the rows shown, and
        // narrow letters in some long names (more letters, less ink).
        auto names = std::make_shared<CompletionCandidates>();
        for (int i = 0; i < 400; ++i) {
            const QChar letter = i % 7 == 0 ? QLatin1Char('i') : QLatin1Char('w');
            const QString name = QStringLiteral("n%1_%2").arg(i, 3, 10, QLatin1Char('0')).arg(QString(20 + i / 8, letter));
            names->suggestions.append(CollatedSuggestion{name, name, i % 4});
        }
        if (listedByLength) {
            for (int i = 0; i < 400; ++i)
                names->byLength.push_back(i);
            std::stable_sort(names->byLength.begin(), names->byLength.end(), [&](int a, int b) {
                return names->suggestions.at(a).name.size() > names->suggestions.at(b).name.size();
            });
        }
        // The widest of all the rows as the delegate measures them, and the scroll bar.
        const auto expected = [&] {
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.font = list->font();
            option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
            option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
            int widest = 0;
            for (int row = 0; row < list->count(); ++row)
                widest = std::max(widest, list->itemDelegate()->sizeHint(option, list->suggestions()->index(row, 0)).width());
            int extra = 20;
            if (list->verticalScrollBar()->isVisibleTo(list))
                extra += list->verticalScrollBar()->width();
            return std::max(widest + extra, s.window.width());
        };
        const auto showAgain = [&] {
            list->hide();
            QApplication::processEvents();
            model->asked.clear();
            list->show();
            QApplication::processEvents();
        };
        QFont big = list->font();
        big.setPointSize(big.pointSize() * 2);
        std::vector<int> withoutTheLongest = everyRow(400);
        withoutTheLongest.erase(withoutTheLongest.begin() + 350, withoutTheLongest.end());
        struct Step {
            const char *name;
            std::function<void()> act;
        } steps[] = {
            {"the first rows", [&] { s.fill(names, everyRow(400), 0, false); }},
            {"the same rows", [] {}},
            {"the fifty longest left out", [&] { s.fill(names, withoutTheLongest, 0, false); }},
            {"the shorter half", [&] { s.fill(names, everyRow(200), 0, false); }},
            {"a larger font", [&] { list->setFont(big); }},
            {"smaller pictures", [&] { list->setIconSize(QSize(8, 8)); }},
            {"rows added one by one",
             [&] {
                 for (int i = 0; i < 3; ++i) {
                     CodeEditTemplate t;
                     t.name = t.key = QString(90 + i, QLatin1Char('m'));
                     list->suggestions()->append(CodeEditSuggestion(picture(0), 0, t));
                 }
             }},
        };
        s.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
        int before = -1;
        for (const Step &step : steps) {
            const std::string when = std::string(step.name) + (listedByLength ? " (listed by length)" : "");
            step.act();
            s.fitHeight();
            showAgain();
            const int asked = int(model->asked.size());
            EXPECT_EQ(list->minimumWidth(), expected()) << when;
            // The rows it measured: fifty distinct rows whose names are as long as the fifty
            // longest of all the rows.
            std::vector<int> measured = list->suggestions()->longestRows(50), lengths, longest;
            for (int row = 0; row < list->count(); ++row)
                longest.push_back(int(list->suggestions()->name(row).size()));
            std::sort(longest.rbegin(), longest.rend());
            longest.resize(std::min<size_t>(longest.size(), 50));
            for (int row : measured)
                lengths.push_back(int(list->suggestions()->name(row).size()));
            std::sort(lengths.rbegin(), lengths.rend());
            EXPECT_EQ(lengths, longest) << when;
            std::sort(measured.begin(), measured.end());
            EXPECT_TRUE(std::adjacent_find(measured.begin(), measured.end()) == measured.end()) << when;
            EXPECT_GT(list->minimumWidth(), s.window.width()) << when << ": the names are wider than the window";
            if (std::string(step.name) != "the same rows") {
                EXPECT_NE(list->minimumWidth(), before) << when << ": the width did not follow";
            } else {
                EXPECT_EQ(list->minimumWidth(), before) << when;
                EXPECT_LE(asked, 3 * std::max(1, list->numItemsVisible()) + 4) << when << ": the list measured its names again";
            }
            before = list->minimumWidth();
        }
    }
}

// The suggestion list and Qt's list view side by side, through the same moves.
struct Pair {
    Shown<SuggestionListView> ours{[](QWidget *p) { return new SuggestionListView(p); }};
    Shown<ReferenceList> theirs{[](QWidget *p) { return new ReferenceList(p); }};
    template <class F>
    void both(F f)
    {
        f(ours);
        f(theirs);
    }
    // The same current row, selection, scroll bar and top row, and the same pixels.
    void same(const std::string &when)
    {
        QApplication::processEvents();
        SuggestionListView *a = ours.list;
        ReferenceList *b = theirs.list;
        EXPECT_EQ(a->count(), b->count()) << when;
        EXPECT_EQ(a->currentRow(), b->currentRow()) << when;
        EXPECT_EQ(a->selectionModel()->selectedIndexes().size(), b->selectionModel()->selectedIndexes().size()) << when;
        EXPECT_EQ(a->verticalScrollBar()->value(), b->verticalScrollBar()->value()) << when;
        EXPECT_EQ(a->verticalScrollBar()->maximum(), b->verticalScrollBar()->maximum()) << when;
        EXPECT_EQ(a->verticalScrollBar()->pageStep(), b->verticalScrollBar()->pageStep()) << when;
        EXPECT_EQ(a->verticalScrollBar()->isVisibleTo(a), b->verticalScrollBar()->isVisibleTo(b)) << when;
        EXPECT_EQ(a->topItem(), b->topItem()) << when;
        EXPECT_EQ(a->numItemsVisible(), b->numItemsVisible()) << when;
        if (a->currentRow() >= 0) {
            EXPECT_EQ(a->visualRect(a->currentIndex()), b->visualRect(b->currentIndex())) << when;
        }
        if (ours.window.isVisible() && theirs.window.isVisible()) {
            EXPECT_EQ(a->viewport()->size(), b->viewport()->size()) << when;
            const QImage mine = a->viewport()->grab().toImage();
            const QImage reference = b->viewport()->grab().toImage();
            EXPECT_TRUE(mine == reference) << when << ": the rows are painted otherwise";
        }
    }
};

TEST(SuggestionList, ItShowsAndMovesAsQtsListViewDoes)
{
    const auto all = candidates(manyRows);
    const int h = [] {
        Pair probe;
        probe.ours.fill(candidates(1), {0}, 0, false);
        return probe.ours.list->sizeHintForRow(0);
    }();
    ASSERT_GT(h, 0);
    Pair p;
    // A new popup: filled while its window is hidden, then sized and shown.
    p.both([&](auto &s) { s.fill(all, everyRow(manyRows), 30000, true); });
    p.same("filled while hidden");
    p.both([](auto &s) {
        s.fitHeight();
        s.window.show();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.ours.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.theirs.window));
    p.same("shown");
    const auto wheel = [](auto *list, int delta) {
        QWheelEvent event(QPointF(30, 30), list->viewport()->mapToGlobal(QPointF(30, 30)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &event);
    };
    struct Step {
        const char *name;
        std::function<void(Shown<SuggestionListView> &)> ours;
        std::function<void(Shown<ReferenceList> &)> theirs;
    };
#define BOTH(expr) [&](Shown<SuggestionListView> &s) { auto *list = s.list; (void)list; expr; }, [&](Shown<ReferenceList> &s) { auto *list = s.list; (void)list; expr; }
    const Step steps[] = {
        {"down", BOTH(list->cursorDown(false))},
        {"down to the bottom row and past it", BOTH(for (int i = 0; i < 6; ++i) list->cursorDown(false))},
        {"up", BOTH(list->cursorUp(false))},
        {"page down", BOTH(list->pageDown())},
        {"page down again", BOTH(list->pageDown())},
        {"page up", BOTH(list->pageUp())},
        {"end", BOTH(list->end())},
        {"page down at the end", BOTH(list->pageDown())},
        {"down with wrap at the end", BOTH(list->cursorDown(true))},
        {"up with wrap at the top", BOTH(list->cursorUp(true))},
        {"home", BOTH(list->home())},
        {"page up at the top", BOTH(list->pageUp())},
        {"wheel down", BOTH(wheel(list, -120))},
        {"wheel down twice", BOTH(wheel(list, -240))},
        {"wheel up", BOTH(wheel(list, 120))},
        {"click on the fourth row shown", BOTH(QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, 3 * h + h / 2)))},
        {"click on the last row shown", BOTH(QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, 8 * h + 1)))},
        {"wheel past the top", BOTH(for (int i = 0; i < 4; ++i) wheel(list, 120 * 20))},
        {"wheel past the end", BOTH(for (int i = 0; i < 4; ++i) wheel(list, -120 * 5000))},
        {"filtered to every third row, the match far down", BOTH(s.fill(all, everyRow(manyRows, 3), 9000, true); s.fitHeight())},
        {"filtered again, no match", BOTH(s.fill(all, everyRow(manyRows, 6), 0, false); s.fitHeight())},
        {"filtered to the last rows, the match last", BOTH(s.fill(all, {39990, 39995, 39996, 39997, 39998, 39999, 39991, 39992, 39993, 39994, 1}, 10, true); s.fitHeight())},
        {"filtered to five rows", BOTH(s.fill(all, {5, 6, 7, 8, 9}, 2, true); s.fitHeight())},
        {"down with wrap among five", BOTH(list->cursorDown(true); list->cursorDown(true); list->cursorDown(true))},
        {"wheel among five", BOTH(wheel(list, -120))},
        {"page down among five", BOTH(list->pageDown())},
        {"filtered back to all rows at the middle", BOTH(s.fill(all, everyRow(manyRows), 20000, true); s.fitHeight())},
        {"click below the rows", BOTH(QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, list->viewport()->height() - 1)))},
        {"selection cleared, then down", BOTH(list->clearSelection(); list->cursorDown(false))},
    };
#undef BOTH
    for (const Step &step : steps) {
        step.ours(p.ours);
        step.theirs(p.theirs);
        p.same(step.name);
    }
}

// A code editor with a popup of 40,000 rows open over its typed "sym": the keys it forwards.
struct EditorWithPopup {
    // The offscreen platform cannot raise the popup.
    dravo::test::WarningCapture warnings;
    CodeEdit editor;
    QPointer<SuggestionPopup> popup;
    std::shared_ptr<CompletionCandidates> all = candidates(manyRows);
    EditorWithPopup()
    {
        editor.setText(QStringLiteral("int main(void)\n{\n    sym\n}\n"));
        editor.resize(500, 300);
        editor.show();
        editor.setCaret(CodeBufferPosition(2, 7), false);
        // As the editor makes it: shown without taking the keyboard from the editor.
        popup = new SuggestionPopup(nullptr, "SuggestionPopup", Qt::ToolTip | Qt::CustomizeWindowHint | Qt::FramelessWindowHint,
                                    &editor);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAttribute(Qt::WA_ShowWithoutActivating);
        SuggestionListView *list = popup->suggestionList();
        list->show();
        list->suggestions()->setCandidates(all, everyRow(manyRows), 3, picture);
        list->setCurrentRow(0);
        list->setTopItem(0);
        list->setFixedHeight(9 * list->sizeHintForRow(0));
        popup->resize(popup->sizeHint());
        popup->show();
        CodeEdit::setSuggestionPopup(popup);
        QApplication::processEvents();
    }
    ~EditorWithPopup()
    {
        CodeEdit::clearSuggestion(true);
        QApplication::processEvents();
        for (const QString &w : warnings.take())
            EXPECT_EQ(w, QStringLiteral("This plugin does not support raise()"));
    }
    SuggestionListView *list() const { return popup->suggestionList(); }
    void key(Qt::Key key, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &press);
        QApplication::processEvents();
    }
    QString name(int row) const { return all->suggestions.at(row).name; }
};

TEST(SuggestionList, TheEditorsKeysOverFortyThousandRows)
{
    {
        EditorWithPopup e;
        // Down, Page Down (nine rows), End, Home, Up (wrapping to the last row), the wheel and
        // a click; Return then expands the clicked name in place of the typed letters.
        struct Key {
            Qt::Key key;
            int current, top;
        } keys[] = {
            {Qt::Key_Down, 1, 0},          {Qt::Key_Down, 2, 0},        {Qt::Key_PageDown, 11, 9},
            {Qt::Key_PageUp, 2, 0},        {Qt::Key_End, manyRows - 1, manyRows - 9},
            {Qt::Key_PageUp, manyRows - 10, manyRows - 18},              {Qt::Key_Home, 0, 0},
            {Qt::Key_Up, manyRows - 1, manyRows - 9},                   {Qt::Key_Down, 0, 0},
        };
        for (const Key &k : keys) {
            e.key(k.key);
            ASSERT_TRUE(e.popup && CodeEdit::popupSuggestionVisible()) << "key " << k.key << " closed the popup";
            EXPECT_EQ(e.list()->currentRow(), k.current) << "key " << k.key;
            EXPECT_EQ(e.list()->topItem(), k.top) << "key " << k.key;
        }
        EXPECT_EQ(e.editor.caret(), CodeBufferPosition(2, 7));
        const int h = e.list()->rowHeight();
        for (int turn = 0; turn < 2; ++turn) {
            QWheelEvent wheel(QPointF(30, 30), e.list()->viewport()->mapToGlobal(QPointF(30, 30)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(e.list()->viewport(), &wheel);
        }
        const int top = e.list()->topItem();
        EXPECT_EQ(top, 2 * QApplication::wheelScrollLines());
        QTest::mouseClick(e.list()->viewport(), Qt::LeftButton, {}, QPoint(30, 4 * h + h / 2));
        EXPECT_EQ(e.list()->currentRow(), top + 4);
        e.key(Qt::Key_Return);
        EXPECT_EQ(e.editor.lines().at(2), QStringLiteral("    ") + e.name(top + 4) + QStringLiteral("()"));
        EXPECT_FALSE(CodeEdit::popupSuggestionVisible());
    }
    // Tab and Escape close the popup and leave the typed letters; Tab is typed.
    for (Qt::Key closing : {Qt::Key_Tab, Qt::Key_Escape}) {
        EditorWithPopup e;
        e.key(Qt::Key_End);
        e.key(closing, closing == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\x1b"));
        EXPECT_FALSE(CodeEdit::popupSuggestionVisible()) << closing;
        EXPECT_TRUE(e.editor.lines().at(2).startsWith(QStringLiteral("    sym"))) << e.editor.lines().at(2).toStdString();
        EXPECT_NE(e.editor.lines().at(2), QStringLiteral("    ") + e.name(manyRows - 1) + QStringLiteral("()"));
    }
}

} // namespace
