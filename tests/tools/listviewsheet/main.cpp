// Renders three list views side by side: the heading renditions and rich rows in row mode
// (checks, pixmaps, badges, text backgrounds, selection range, word wrap, hover, selection,
// rules, alternating rows), the same rows in cell mode (caption, highlight box, ellipsis), and
// a property list with an adorned row's line edit and button plus the empty-list message.
#include "ui/toolkit/listview/AdornedListViewItem.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

#include <cstdio>

namespace {

QPixmap square(const QColor &colour, int size = 12)
{
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}

// Rows with badges in column 1.
class BadgedItem : public OmbrelListViewItem
{
public:
    using OmbrelListViewItem::OmbrelListViewItem;
    QPixmap badge(int column, int index) const override
    {
        if (column != 1 || index > 2)
            return {};
        static const char *const words[] = {"NEW", "HOT", "RW"};
        return OmbrelLinearGradient::badgeGradient(false, false, false)
            .statusPixmap(QString::fromLatin1(words[index]), treeWidget()->font(), 3, 0);
    }
};

class EditorRow : public AdornedListViewItem
{
public:
    using AdornedListViewItem::AdornedListViewItem;
    void showAdornments() override
    {
        createInlineEdit();
        createComboDropdown();
        lineEdit()->setText(text(1));
        positionAdornments();
    }
};

void fill(OmbrelListView *view)
{
    view->setColumnCount(3);
    view->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Notes")});
    view->setSorting(-1);
    view->header()->setStretchLastSection(false);
    view->header()->resizeSection(0, 190);
    view->header()->resizeSection(1, 150);
    view->header()->resizeSection(2, 110);
    OmbrelListViewItem *after = nullptr;
    auto add = [&](const QStringList &t, OmbrelListViewItem::RenderStyle r) {
        auto *item = new BadgedItem(view, after, t);
        item->setRendition(r);
        after = item;
        return item;
    };
    auto *banner = add({QStringLiteral("Banner"), QStringLiteral("large heading")}, OmbrelListViewItem::Banner);
    banner->setExpandable(true);
    auto *caption = add({QStringLiteral("Caption"), QStringLiteral("cell mode only")}, OmbrelListViewItem::Caption);
    (void)caption;
    auto *group = add({QStringLiteral("Group header"), QStringLiteral("midlight")}, OmbrelListViewItem::GroupHeader);
    (void)group;
    auto *gradient = add({QStringLiteral("Gradient header"), QStringLiteral("steel")}, OmbrelListViewItem::GradientHeader);
    gradient->setExpandable(true);
    auto *flat = add({QStringLiteral("Flat header"), QStringLiteral("pale blue")}, OmbrelListViewItem::FlatHeader);
    flat->setExpandable(true);
    auto *checked = add({QStringLiteral("Checked, pixmap"), QStringLiteral("badges")}, OmbrelListViewItem::Plain);
    checked->setCheckable(true);
    checked->setOn(true);
    checked->setPixmap(0, square(QColor(40, 120, 220)));
    auto *unchecked = add({QStringLiteral("Unchecked, aux pixmap"), QStringLiteral("text bg")}, OmbrelListViewItem::Plain);
    unchecked->setCheckable(true);
    unchecked->setAuxPixmap(square(QColor(220, 120, 40)));
    unchecked->setTextBackgroundStyle(1, OmbrelLinearGradient::FillBadge);
    auto *bold = add({QStringLiteral("Bold underline"), QStringLiteral("0x2000_0000")}, OmbrelListViewItem::Plain);
    bold->setBold(true);
    bold->setUnderline(true);
    auto *mono = add({QStringLiteral("monospace row"), QStringLiteral("r0 = 0x0000002A")}, OmbrelListViewItem::Plain);
    mono->setMonospace(true);
    auto *hit = add({QStringLiteral("find the match here"), QStringLiteral("selection range")}, OmbrelListViewItem::Plain);
    hit->setTextSelection(9, 5, QColor(200, 0, 0));
    auto *wrap = add({QStringLiteral("word wrapped first column text that needs three lines or so"),
                      QStringLiteral("wrap")},
                     OmbrelListViewItem::Plain);
    wrap->setWordWrapping(true);
    auto *styled = add({QStringLiteral("Background style"), QStringLiteral("column 2 gradient"), QStringLiteral("ice")},
                       OmbrelListViewItem::Plain);
    styled->setBackgroundStyle(2, OmbrelLinearGradient::FillIce);
    auto *hover = add({QStringLiteral("Hover row"), QStringLiteral("ice band")}, OmbrelListViewItem::Plain);
    QMetaObject::invokeMethod(view, "hyperlinkOnItem", Q_ARG(QTreeWidgetItem *, hover));
    auto *selected = add({QStringLiteral("Selected row"), QStringLiteral("selection")}, OmbrelListViewItem::SelectOnClick);
    selected->setSelected(true);
    for (int i = 0; i < 3; ++i)
        add({QStringLiteral("Plain row %1").arg(i), QStringLiteral("%1").arg(i * 17)}, OmbrelListViewItem::Plain);
}

QImage grab(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: listviewsheet <output.png>\n");
        return 2;
    }
    QWidget sheet;
    sheet.resize(1440, 560);

    auto *rows = new OmbrelListView(&sheet, "rows", {}, OmbrelListView::PlainFrame);
    rows->setGeometry(8, 24, 460, 520);
    rows->setAllColumnsShowFocus(true);
    rows->setBranchStyle(OmbrelListView::HorizontalRules | OmbrelListView::VerticalRules | OmbrelListView::AlternatingRows);
    fill(rows);

    auto *cells = new OmbrelListView(&sheet, "cells", {}, OmbrelListView::PlainFrame);
    cells->setGeometry(480, 24, 460, 520);
    cells->setBranchStyle(OmbrelListView::VerticalRules);
    fill(cells);

    auto *props = new OmbrelListView(&sheet, "props", {}, OmbrelListView::PlainFrame);
    props->setGeometry(952, 24, 480, 250);
    props->setColumnCount(2);
    props->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    props->setSorting(-1);
    props->setAllColumnsShowFocus(true);
    props->setBranchStyle(0x100 | OmbrelListView::HorizontalRules | OmbrelListView::VerticalRules);
    props->header()->setStretchLastSection(false);
    props->header()->resizeSection(0, 180);
    props->header()->resizeSection(1, 260);
    QObject::connect(props, &QTreeWidget::currentItemChanged, props, [props](QTreeWidgetItem *current) {
        QMetaObject::invokeMethod(props, "updateAdornments", Q_ARG(QTreeWidgetItem *, current));
    });
    auto *heading = new OmbrelListViewItem(props, nullptr, {QStringLiteral("Debugger"), QString()});
    heading->setRendition(OmbrelListViewItem::GroupHeader);
    auto *p1 = new OmbrelListViewItem(props, heading, {QStringLiteral("Target"), QStringLiteral("Simulator")});
    auto *editor = new EditorRow(props, p1, {QStringLiteral("Clock speed"), QStringLiteral("72 MHz")});
    new OmbrelListViewItem(props, editor, {QStringLiteral("Reset delay"), QStringLiteral("10 ms")});

    auto *empty = new OmbrelListView(&sheet, "empty", {}, OmbrelListView::PlainFrame);
    empty->setGeometry(952, 290, 480, 254);
    empty->setColumnCount(2);
    empty->setHeaderLabels({QStringLiteral("Breakpoint"), QStringLiteral("Condition")});
    empty->setEmptyMessage(QStringLiteral("No breakpoints are set"));

    sheet.show();
    QApplication::processEvents();
    props->setCurrentItem(editor);
    QApplication::processEvents();

    QImage image = grab(&sheet);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(8, 16, QStringLiteral("Row mode: renditions, rules, alternating rows, badges"));
    painter.drawText(480, 16, QStringLiteral("Cell mode: the same rows"));
    painter.drawText(952, 16, QStringLiteral("In-place editor on the current row; empty-list message below"));
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "listviewsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
