// Damaged settings files are refused without touching the entries, or read into entries that
// write back to a file reading as the same entries.
#include "foundation/Settings.h"

#include "tests/common/Mutator.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using dravo::test::Mutator;

TEST(RobustnessSettings, DamagedFilesLoadOrAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsMap map;
    map.insert(QStringLiteral("editor/font"), Setting(QStringLiteral("Mono 10")));
    // Markup characters stand in both the key and the value, since one is written as an attribute
    // and the other as text. XML readers turn a literal CR LF into LF, so a carriage return
    // survives a round trip only as a character reference.
    map.insert(QStringLiteral("a&b<\"c\""), Setting(QStringLiteral("x < y & z > \"q\" \r\n\ttab \u00e9\u20ac")));
    map.insert(QStringLiteral("empty"), Setting(QString()));
    map.insert(QStringLiteral("history/0"), Setting(QStringLiteral("C:\\work\\a.c")));
    // The second seed brings what the writer's own output lacks: a declared entity, two names XML
    // does not predefine, and an element inside a value.
    QList<QByteArray> seeds = {Settings::format(map),
                               "<?xml version=\"1.0\"?>\n<!DOCTYPE s [<!ENTITY e \"v\">]>\n<settings>"
                               "<setting name=\"n\">&e;&middot;&nbsp;<b>x</b></setting></settings>\n"};
    // A file of an older version in a Latin-1 locale.
    seeds << QByteArray("<settings><setting name=\"caf\xe9\">\xe9t\xe9</setting></settings>");

    const Path path(dir.filePath(QStringLiteral("settings.xml")));
    Mutator mutator(0x53455431u, QByteArray("<>/=\"&;#!- \nsettingname"));
    const SettingsMap sentinel{{QStringLiteral("kept"), Setting(QStringLiteral("1"))}};
    for (int i = 0; i < 2000; ++i) {
        const QByteArray input = mutator.next(seeds);
        dravo::test::writeFile(path.osPathQString(), input);
        // Each round starts from a fresh copy of a filled map, so a refused load that cleared it
        // or added keys is noticed.
        SettingsMap read = sentinel;
        if (!Settings::load(path, read)) {
            ASSERT_EQ(read.keys(), sentinel.keys()) << input.toStdString();
            continue;
        }
        // What was read is written over the damaged input and loaded again. The comparison is with
        // the first reading, not with the seeds, because damage may change entries and still leave
        // a readable file.
        const QByteArray written = Settings::format(read);
        dravo::test::writeFile(path.osPathQString(), written);
        SettingsMap again;
        ASSERT_TRUE(Settings::load(path, again)) << input.toStdString() << "\nwritten:\n" << written.toStdString();
        // Equal keys are required first, as value() would return a default entry for a missing
        // one.
        ASSERT_EQ(again.keys(), read.keys()) << input.toStdString();
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            ASSERT_EQ(again.value(it.key()).value, it->value) << input.toStdString();
    }
}

// Entities that expand a billion-fold are refused quickly instead of filling the memory.
TEST(RobustnessSettings, EntityExpansionIsBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE settings [\n<!ENTITY l0 \"lollollollollollollol\">\n";
    for (int i = 1; i < 10; ++i) {
        QByteArray ten;
        // Each entity names the one before it ten times: l1 holds 10 copies of l0, l2 holds 100,
        // and l9 stands for 10^9, all from a file of a few hundred bytes.
        for (int k = 0; k < 10; ++k)
            ten += "&l" + QByteArray::number(i - 1) + ";";
        text += "<!ENTITY l" + QByteArray::number(i) + " \"" + ten + "\">\n";
    }
    text += "]>\n<settings><setting name=\"n\">&l9;</setting></settings>\n";
    const Path path(dir.filePath(QStringLiteral("settings.xml")));
    dravo::test::writeFile(path.osPathQString(), text);
    SettingsMap read;
    EXPECT_FALSE(Settings::load(path, read));
    // The map began empty, so this shows that no part of the refused file was stored.
    EXPECT_TRUE(read.isEmpty());
}
