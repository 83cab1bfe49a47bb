// The window dump's buttons: the place it gives is where a click presses the button, as Qt's own
// hit test decides, also for a check box or radio button a layout has made far wider than its
// indicator and text; its checked state follows.
#include "ide/startup/WindowDump.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Shown {
    QPoint at;
    QString state; // "checked", "unchecked" or empty for a button that is not checkable
};

// The dialog's buttons as the dump lists them, by text.
QMap<QString, Shown> dumpedButtons()
{
    QMap<QString, Shown> found;
    const QStringList lines = startup::windowDump().split(QLatin1Char('\n'));
    static const QRegularExpression button(QStringLiteral("^button (.*) @(-?\\d+),(-?\\d+)$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = button.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        Shown shown{QPoint(m.captured(2).toInt(), m.captured(3).toInt()), QString()};
        if (i + 1 < lines.size() && lines.at(i + 1).startsWith(QLatin1String("  ")))
            shown.state = lines.at(i + 1).trimmed();
        found.insert(m.captured(1), shown);
    }
    return found;
}

TEST(WindowDump, AButtonIsPressedWhereTheDumpPlacesIt)
{
    // The source-control choice for a changed file: radio buttons and a check box stacked in a
    // wide dialog, each as wide as the dialog.
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *overwrite = new QRadioButton(QStringLiteral("Overwrite"), &dialog);
    auto *merge = new QRadioButton(QStringLiteral("Use Provider Merge"), &dialog);
    auto *all = new QCheckBox(QStringLiteral("&Apply to all subsequent files"), &dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    for (QWidget *w : std::initializer_list<QWidget *>{overwrite, merge, all, ok})
        layout->addWidget(w);
    overwrite->setChecked(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { ++pressed; });
    dialog.resize(700, 240);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_GT(merge->width(), 3 * merge->sizeHint().width()) << "the row is far wider than the button's text";

    struct Case {
        QAbstractButton *button;
        QString text;
        QString before, after;
    };
    const Case cases[] = {
        {merge, QStringLiteral("Use Provider Merge"), QStringLiteral("unchecked"), QStringLiteral("checked")},
        {all, QStringLiteral("&Apply to all subsequent files"), QStringLiteral("unchecked"), QStringLiteral("checked")},
        {all, QStringLiteral("&Apply to all subsequent files"), QStringLiteral("checked"), QStringLiteral("unchecked")},
        {overwrite, QStringLiteral("Overwrite"), QStringLiteral("unchecked"), QStringLiteral("checked")},
        {ok, QStringLiteral("OK"), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QMap<QString, Shown> before = dumpedButtons();
        ASSERT_TRUE(before.contains(c.text));
        EXPECT_EQ(before[c.text].state.toStdString(), c.before.toStdString());
        // A press and release where the dump says, on whatever widget is there.
        const QPoint at = before[c.text].at;
        QWidget *under = QApplication::widgetAt(at);
        ASSERT_EQ(under, c.button) << "the place is on another widget";
        const int presses = pressed;
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(at));
        EXPECT_EQ(dumpedButtons()[c.text].state.toStdString(), c.after.toStdString());
        if (!c.button->isCheckable()) {
            EXPECT_EQ(pressed, presses + 1);
        }
    }
    EXPECT_TRUE(merge->isChecked() == false && overwrite->isChecked());
}

} // namespace
