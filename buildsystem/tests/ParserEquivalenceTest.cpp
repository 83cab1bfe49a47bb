// The GCC parser's quick paths (the blank-and-colon scan of the location
// prefix, one pass for the keyword table, the plain tests before each
// expression) against the straightforward reading it replaced, kept here as it
// was: every line real ARM tools print for small broken sources, and lines made
// to reach the corners, must be dropped alike and parse to the same diagnostic
// (result, place, line, column, level, text), whatever the stream and the
// program.
#include "buildsystem/DiagnosticParser.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

using namespace dravo::test;

namespace reference {

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<qsizetype> findLocation(const QByteArray &text,
                                      QByteArray &fileName, int &line,
                                      int &column) {
  line = -1;
  column = -1;
  fileName.clear();
  const qsizetype n = text.size();

  // Where a name may start: each "/" or "./" that opens the text or follows a
  // space, then the start of the text. The first candidate whose name a line
  // number follows is the location
  // ("main.c:1:10: fatal error: /no/such.h: ..." names main.c, not the missing
  // header); without one, the first "/" or "./" candidate, else the start.
  std::vector<qsizetype> candidates;
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && text[i - 1] != ' ')
      continue;
    if (text[i] == '/' || (text[i] == '.' && i + 1 < n && text[i + 1] == '/'))
      candidates.push_back(i);
  }
  const qsizetype fallback = candidates.empty() ? 0 : candidates.front();
  candidates.push_back(0);
  // The first colon at or after each place, so that a long line costs one pass.
  std::vector<qsizetype> nextColon(size_t(n) + 1, -1);
  for (qsizetype i = n - 1; i >= 0; --i)
    nextColon[size_t(i)] = text[i] == ':' ? i : nextColon[size_t(i) + 1];
  qsizetype start = fallback;
  for (const qsizetype candidate : candidates) {
    const qsizetype colon = nextColon[size_t(candidate)];
    if (colon > candidate && colon + 1 < n && isDigit(text[colon + 1])) {
      start = candidate;
      break;
    }
  }

  const qsizetype colon = text.indexOf(':', start);
  if (colon < 0)
    return std::nullopt;
  fileName = text.mid(start, colon - start);
  qsizetype pos = colon + 1;

  auto digitsAt = [&](qsizetype from) {
    qsizetype end = from;
    while (end < n && isDigit(text[end]))
      ++end;
    return end;
  };
  if (pos < n && isDigit(text[pos])) {
    const qsizetype end = digitsAt(pos);
    line = text.mid(pos, end - pos).toInt();
    pos = end;
    if (pos + 1 < n && text[pos] == ':' && isDigit(text[pos + 1])) {
      const qsizetype columnEnd = digitsAt(pos + 1);
      column = text.mid(pos + 1, columnEnd - pos - 1).toInt();
      pos = columnEnd;
    }
  }
  return pos;
}

struct Reading {
  bool recognised = false;
  Bookmark::Level level = Bookmark::NoLevel;
  QString message;
  QString location;
  int line = -1;
  int column = -1;

  void readLocation(const QString &workingDirectory, const QByteArray &text);
  bool readKeyword(const QString &lineText);
  Bookmark bookmark() const {
    const QString url =
        location.isEmpty() ? QString() : diagnostics::canonicalPlace(location);
    return Bookmark(url, line, column, message, level, GradientFill::NoFill, 0,
                    QString(), 0);
  }
};

void Reading::readLocation(const QString &workingDirectory,
                           const QByteArray &text) {
  QByteArray fileName;
  const std::optional<qsizetype> found =
      findLocation(text, fileName, line, column);
  if (!found)
    return;
  recognised = true;
  location =
      diagnostics::resolve(workingDirectory, QString::fromUtf8(fileName));
  if (!diagnostics::placeExists(location))
    location.clear();

  qsizetype pos = *found;
  while (pos < text.size() &&
         (text[pos] == ':' || text[pos] == ',' || isDigit(text[pos])))
    ++pos;
  if (line > 0) {
    message = QString::fromUtf8(text.mid(pos));
    if (!message.isEmpty())
      level = Bookmark::Error;
  }
}

bool Reading::readKeyword(const QString &lineText) {
  struct Keyword {
    const char *text;
    Bookmark::Level level;
  };
  static constexpr Keyword keywords[] = {
      {"error: ", Bookmark::Error},     {"Error: ", Bookmark::Error},
      {"warning: ", Bookmark::Warning}, {"Warning: ", Bookmark::Warning},
      {"note: ", Bookmark::Note},       {"Info: ", Bookmark::Note},
  };
  for (const Keyword &k : keywords) {
    const QLatin1String keyword(k.text);
    const qsizetype at = lineText.indexOf(keyword);
    if (at >= 0) {
      level = k.level;
      message = lineText.mid(at + keyword.size());
      return true;
    }
  }
  return false;
}

// Reads the location prefix of a secondary place named in the line (the first
// definition, an including file) and makes it the bookmark's place at level 1.
// A relative name is the tool's: it is looked up from the tool's working
// directory. The column stays as read before.
bool readPlace(const QString &workingDirectory, const QByteArray &text,
               Reading &r) {
  QByteArray fileName;
  int line = -1;
  int column = -1;
  if (!findLocation(text, fileName, line, column))
    return false;
  const QString location =
      diagnostics::resolve(workingDirectory, QString::fromUtf8(fileName));
  if (!diagnostics::placeExists(location))
    return false;
  r.level = Bookmark::Find;
  r.location = location;
  r.line = line;
  r.recognised = true;
  return true;
}

// True when the line is the linker's own: the generator is "ld", or the line
// opens with the name of a linker program ("/usr/bin/arm-none-eabi-ld: ",
// "ld.bfd: "), as when the GNU rules link through the compiler driver and the
// driver's ld writes on the same stream.
const QRegularExpression &linkerName() {
  static const QRegularExpression program(
      QStringLiteral("^(?:\\S*/)?(?:\\S*-)?ld(?:\\.\\w+)?: "));
  return program;
}

bool linkerLine(const QString &generator, const QString &line) {
  return generator == QLatin1String("ld") ||
         linkerName().match(line).hasMatch();
}

// The location of a line without a source position is no place to open when it
// names a program (the tool that wrote the line) rather than a file of the
// build.
void dropProgramLocation(Reading &r) {
  if (r.location.isEmpty() || r.line > 0)
    return;
  const QFileInfo info(r.location);
  if (info.isFile() && info.isExecutable())
    r.location.clear();
}

// A linker message without a place that names an existing linker script ("...
// script.ld ...") is located at the script.
void locateNamedScript(const QString &workingDirectory, const QString &message,
                       Reading &r) {
  static const QRegularExpression script(
      QStringLiteral("([^\\s`'\"]+\\.ld)\\b"));
  for (auto it = script.globalMatch(message); it.hasNext();) {
    const QString location =
        diagnostics::resolve(workingDirectory, it.next().captured(1));
    const QFileInfo info(location);
    if (info.isFile() && !info.isExecutable()) {
      r.location = location;
      return;
    }
  }
}

// A line of the linker, or one it writes without its name, opening with an
// object file's name
// ("main.o: in function `main':", "libc.a(lib_a-exit.o): in function `exit':").
bool linkerOrItsPlace(const QString &generator, const QString &line) {
  static const QRegularExpression objectPlace(
      QStringLiteral("^\\S+\\.(?:o|obj|a\\([^)]*\\)): in function `"));
  return linkerLine(generator, line) || objectPlace.match(line).hasMatch();
}

bool parse(const QString &workingDirectory, const QString &generator,
           const QString &line, Bookmark &bookmark, bool fromStandardError) {
  const QByteArray text = line.toUtf8();
  Reading r;
  r.readLocation(workingDirectory, text);
  // The linker names a place in its script right after its own name, with no
  // blank
  // ("arm-none-eabi-ld:app.ld:4: syntax error"): the place is read from there.
  static const QRegularExpression scriptPlace(
      QStringLiteral("^(?:\\S*/)?(?:\\S*-)?ld(?:\\.\\w+)?:(?=[^\\s:]+:[0-9])"));
  if (const QRegularExpressionMatch m = scriptPlace.match(line); m.hasMatch()) {
    r = Reading{};
    r.readLocation(workingDirectory, line.mid(m.capturedLength()).toUtf8());
  }
  dropProgramLocation(r);
  const bool fromLinker = linkerLine(generator, line);
  // The compiler driver's summary of a failed link repeats what the linker has
  // reported: no diagnostic of its own.
  static const QRegularExpression linkSummary(
      QStringLiteral("^(?:\\S*/)?collect2(?:\\.exe)?: error: "
                     "\\S*ld(?:\\.\\w+)? returned [0-9]+ exit status$"));
  if (linkSummary.match(line).hasMatch()) {
    bookmark = Bookmark();
    return false;
  }
  // After the linker's own name ("/usr/bin/arm-none-eabi-ld:
  // main.c:(.text+0xa): ...") comes the place of the message, as on the lines
  // it writes without its name.
  if (const QRegularExpressionMatch m = linkerName().match(line);
      m.hasMatch() && r.location.isEmpty()) {
    Reading rest;
    rest.readLocation(workingDirectory, line.mid(m.capturedLength()).toUtf8());
    if (!rest.location.isEmpty())
      r = rest;
  }

  bool otherForms = true;
  // A keyword makes a diagnostic of its level, also without a location (as in
  // the standard parser): "ld: warning: app.elf has a LOAD segment with RWX
  // permissions".
  const bool keyword = r.readKeyword(line);
  if (keyword)
    r.recognised = true;
  if (!keyword && r.level == Bookmark::NoLevel) {
    bool linkerForm = false;
    if (fromLinker) {
      if (line.endsWith(QLatin1String("first defined here"))) {
        const qsizetype colon = text.indexOf(':');
        readPlace(workingDirectory,
                  colon < 0 ? QByteArray() : text.mid(colon + 1), r);
        linkerForm = r.level != Bookmark::NoLevel;
      }
      // The linker writes the multiple definition and the first one on one line
      // ("b.c:(.text+0x0): multiple definition of `f'; a.o:a.c:(.text+0x0):
      // first defined here"); when no place is read from it, it is still the
      // error it reports.
      if (!linkerForm && fromStandardError) {
        const qsizetype at = line.indexOf(QLatin1String("ld: "));
        r.message = at < 0 ? line : line.mid(at + 4);
        r.level = Bookmark::Error;
        r.recognised = true;
        linkerForm = true;
      }
    }
    if (!linkerForm && line.contains(QLatin1String("undefined reference to"))) {
      r.level = Bookmark::Error;
      r.message = line;
      r.recognised = true;
      otherForms = false;
    }
  }

  if (otherForms) {
    if (line.contains(QLatin1String("cannot open")) ||
        line.contains(QLatin1String("is full"))) {
      r.level = Bookmark::Error;
      r.message = line;
      r.recognised = true;
    } else if (r.level == Bookmark::NoLevel &&
               line.startsWith(QLatin1String("in file included from "),
                               Qt::CaseInsensitive)) {
      readPlace(workingDirectory, line.mid(22).toUtf8(), r);
    } else if (r.level == Bookmark::NoLevel &&
               line.startsWith(QLatin1Char(' ')) &&
               line.trimmed().startsWith(QLatin1String("from "))) {
      // The further files of an include chain, one per line under the first.
      readPlace(workingDirectory, line.trimmed().mid(5).toUtf8(), r);
    }
  }
  // What follows the location's colon starts with a blank the text does not
  // need.
  while (!r.message.isEmpty() && r.message.front().isSpace())
    r.message.remove(0, 1);
  if (fromLinker && r.level != Bookmark::NoLevel && r.location.isEmpty())
    locateNamedScript(workingDirectory, r.message, r);
  bookmark = r.bookmark();
  return r.recognised;
}

bool filterOut(const QString &generator, const QString &line) {
  // The compiler's context lines introduce the diagnostics that follow. Its
  // quoted source lines
  // ("    6 |     return x;") and caret lines ("      |     ^") repeat source
  // text, which may hold any keyword, so they are dropped too. The linker's
  // context line ("ld: b.o: in function `dup':") introduces its located error
  // as well; kept, it would count as a second error, since everything the
  // linker writes on standard error is one.
  static const QRegularExpression excerpt(QStringLiteral("^\\s*[0-9]*\\s+\\|"));
  return line.contains(QLatin1String(": In function '")) ||
         line.contains(QLatin1String(": At top level:")) ||
         excerpt.match(line).hasMatch() ||
         (linkerOrItsPlace(generator, line) &&
          line.contains(QLatin1String("in function `")) &&
          line.endsWith(QLatin1String("':")));
}

} // namespace reference

namespace {

struct Parsed {
  bool dropped = false;
  bool recognised = false;
  QString url;
  int line = 0;
  int column = 0;
  int level = 0;
  QString title;

  bool operator==(const Parsed &) const = default;
  std::string show() const {
    return (dropped
                ? QStringLiteral("dropped")
                : QStringLiteral("%1 {%2, %3, %4, %5, \"%6\"}")
                      .arg(recognised ? "recognised" : "not recognised", url)
                      .arg(line)
                      .arg(column)
                      .arg(level)
                      .arg(title))
        .toStdString();
  }
};

Parsed quick(const QString &work, const QString &generator, const QString &line,
             bool standardError) {
  GCCDiagnosticParser parser;
  Parsed p;
  if ((p.dropped = parser.filterOut(work, generator, line)))
    return p;
  Bookmark b(QStringLiteral("stale"), 9, 9, QStringLiteral("stale"),
             Bookmark::Fatal);
  p.recognised = parser.parse(work, generator, line, b, standardError);
  p = {false,      p.recognised,   b.url(),  b.line(),
       b.column(), int(b.level()), b.title()};
  return p;
}

Parsed slow(const QString &work, const QString &generator, const QString &line,
            bool standardError) {
  Parsed p;
  if ((p.dropped = reference::filterOut(generator, line)))
    return p;
  Bookmark b(QStringLiteral("stale"), 9, 9, QStringLiteral("stale"),
             Bookmark::Fatal);
  p.recognised = reference::parse(work, generator, line, b, standardError);
  p = {false,      p.recognised,   b.url(),  b.line(),
       b.column(), int(b.level()), b.title()};
  return p;
}

QStringList lines(const QByteArray &bytes) {
  QStringList list = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  if (!list.isEmpty() && list.last().isEmpty())
    list.removeLast();
  return list;
}

QString toolPath(const char *name) {
  const ToolResult r = runTool(QStringLiteral("arm-none-eabi-gcc"),
                               {QStringLiteral("-print-prog-name=") + name});
  return QDir::cleanPath(QString::fromUtf8(r.out).trimmed());
}

class ParserEquivalence : public ::testing::Test {
protected:
  void SetUp() override {
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    ASSERT_TRUE(dir.isValid());
    work = dir.path();
    const QString from = dataPath(QStringLiteral("diagnostics"));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      writeFile(work + QLatin1Char('/') + QDir(from).relativeFilePath(file),
                readFile(file));
    }
    // Many diagnostics of one file, a long one, and names the location scan
    // must weigh.
    QByteArray many;
    for (int i = 0; i < 300; ++i)
      many += "#warning \"diagnostic " + QByteArray::number(i) + "\"\n";
    many += "#warning \"" + QByteArray(3000, 'w') +
            " / ./x: 12 error: warning: note: \"\n";
    many += "#warning \"a /b.c:3 ./c.h: Error: Info: Warning: "
            "\xc3\xa9t\xc3\xa9 \"\n";
    many += "int f(void) { return x; }\nint g(int a) { int u; }\n";
    writeFile(work + QStringLiteral("/many.c"), many);
    writeFile(work + QStringLiteral("/sub dir/spaced.c"),
              "int h(void) { return y; }\n");
    writeFile(work + QStringLiteral("/dup.c"), "int dup(void) { return 1; }\n");
  }

  // The tool's lines, each offered on both streams and under its own and the
  // linker's name.
  void run(const QString &program, const QStringList &args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    p.start(program, args);
    ASSERT_TRUE(p.waitForStarted(10000)) << program.toStdString();
    ASSERT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    const QString generator = QFileInfo(program).fileName();
    const QStringList all =
        lines(p.readAllStandardError()) + lines(p.readAllStandardOutput());
    ASSERT_FALSE(all.isEmpty())
        << program.toStdString() << " " << args.join(' ').toStdString();
    for (const QString &line : all)
      compare(line, generator);
    seen += all.size();
  }

  void compare(const QString &line, const QString &generator) {
    for (const QString &g :
         {generator, QStringLiteral("ld"), QStringLiteral("cc1")}) {
      for (const bool standardError : {true, false}) {
        for (const QString &where : {work, QString()}) {
          const Parsed fast = quick(where, g, line, standardError);
          const Parsed old = slow(where, g, line, standardError);
          EXPECT_EQ(fast, old)
              << "line: " << line.toStdString() << "\n  program "
              << g.toStdString()
              << (standardError ? ", standard error" : ", standard output")
              << "\n  quick:     " << fast.show()
              << "\n  reference: " << old.show();
        }
      }
    }
  }

  void compile(const QStringList &args) {
    const ToolResult r =
        runTool(QStringLiteral("arm-none-eabi-gcc"), args, {}, 60000, work);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }

  QTemporaryDir dir;
  QString work;
  int seen = 0;
};

TEST_F(ParserEquivalence, CompilerAssemblerAndLinkerOutput) {
  const QString cc1 = toolPath("cc1");
  const QString as = toolPath("as");
  const QString ld = toolPath("ld");
  const QString gcc = findTool(QStringLiteral("arm-none-eabi-gcc"));
  compile({"-g", "-c", "a.c", "b.c", "big.c"});
  const struct {
    QString program;
    QStringList args;
  } runs[] = {
      // Compiler: include chains, excerpts and carets, context lines, fatal
      // errors.
      {cc1, {"-quiet", "-Wall", "main.c", "-o", "main.s"}},
      {cc1, {"-quiet", "-Wall", "-Wextra", "many.c", "-o", "many.s"}},
      {cc1,
       {"-quiet", "-Wall", "-fno-diagnostics-show-caret", "many.c", "-o",
        "many.s"}},
      {cc1, {"-quiet", "-Wall", "sub dir/spaced.c", "-o", "spaced.s"}},
      {cc1, {"-quiet", "-Wall", work + "/main.c", "-o", "main.s"}},
      {cc1, {"-quiet", "missing.c", "-o", "missing.s"}},
      {cc1, {"-quiet", "absolute.c", "-o", "absolute.s"}},
      // The driver: its own names on each line, the assembler's and the
      // linker's under it.
      {gcc, {"-Wall", "-c", "main.c", "-o", "main.o"}},
      {gcc, {"-c", "bad.s", "-o", "bad.o"}},
      {gcc, {"-nostartfiles", "a.o", "-lnosuchlib", "-o", "out.elf"}},
      {gcc, {"-nostartfiles", "-nostdlib", "a.o", "b.o", "-o", "out.elf"}},
      {gcc,
       {"-nostartfiles", "-nostdlib", "-Wl,-e,nosuch", "dup.c", "-o",
        "entry.elf"}},
      // Assembler and linker on their own.
      {as, {"bad.s", "-o", "bad.o"}},
      {ld, {"-e", "main", "a.o", "b.o", "-o", "out.elf"}},
      {ld, {"-T", "nosuch.ld", "a.o", "-o", "out.elf"}},
      {ld, {"nosuch.o", "-o", "out.elf"}},
      {ld, {"-T", "small.ld", "-e", "start", "big.o", "-o", "out.elf"}},
      {ld, {"-T", "broken.ld", "a.o", "-o", "out.elf"}},
  };
  for (const auto &r : runs) {
    SCOPED_TRACE((QFileInfo(r.program).fileName() + ' ' + r.args.join(' '))
                     .toStdString());
    run(r.program, r.args);
  }
  EXPECT_GT(seen, 300);
}

TEST_F(ParserEquivalence, MadeLines) {
  // Corners of the location scan, the keyword table and the linker's forms.
  const QString w = work;
  const QStringList made = {
      "",
      ":",
      ":12: error: x",
      "a.c:",
      "a.c:12",
      "a.c:12:",
      "a.c:12:7",
      "a.c:99999999999: error: too long a line",
      "a.c:12:99999999999: error: too long a column",
      "/:1: x",
      "./",
      "./a.c:3:1: warning: w",
      " ./a.c:3:1: note: n",
      "x /y x ./z many.c:4:2: warning: w",
      "x /y: x ./z: many.c:4:2: warning: w",
      "/no/such:1 /also/none:2 many.c:9:1: error: e",
      "main.c:1:10: fatal error: /no/such.h: No such file",
      "In file included from main.c:1,",
      "IN FILE INCLUDED FROM inc/a.h:1,",
      "                 from main.c:1:",
      "                 from " + w + "/main.c:2:",
      "error: Error: warning: ",
      "xerror: inside a word",
      "a footnote: counts as a note",
      "Info: information",
      "Warning: upper case first, error: wins",
      "note: then warning: then Error: wins",
      "warning:no blank",
      "ld: warning: out.elf has a LOAD segment with RWX permissions",
      "arm-none-eabi-ld: cannot find -lx: No such file or directory",
      "/usr/bin/arm-none-eabi-ld:broken.ld:5: syntax error",
      "ld.bfd:broken.ld:5: syntax error",
      "ld.bfd: a.o: in function `main':",
      "a.o: in function `main':",
      "libc.a(lib_a-exit.o): in function `exit':",
      "x.obj: in function `f':",
      "b.c:(.text+0x0): multiple definition of `dup'; a.o:a.c:(.text+0x0): "
      "first defined here",
      w + "/b.c:1: multiple definition of `dup'; a.o:" + w +
          "/a.c:1: first defined here",
      "a.c:(.text+0x24): undefined reference to `missing'",
      "undefined reference to `missing'",
      "collect2: error: ld returned 1 exit status",
      "/usr/lib/gcc/collect2: error: arm-none-eabi-ld returned 1 exit status",
      "collect2: error: ld returned 1 exit status and more",
      "old-ld: region `ROM' overflowed by 3876 bytes",
      "fold: not a linker",
      "build: ld: is not first",
      "mold.x: x",
      "ld: small.ld: cannot open linker script file",
      "ld: cannot open linker script file small.ld: No such file or directory",
      "    5 |     return x;",
      "      |            ^",
      "  |",
      "12|x",
      " 12 | a | b",
      "a | b",
      "main.c: In function 'main':",
      "main.c: At top level:",
      "make: *** No rule to make target 'x'.  Stop.",
      "override.mk:4: warning: overriding recipe for target 'all'",
      "device is full",
      "many.c:1:2: warning: \xc3\xa9t\xc3\xa9 \xe2\x80\x94 / ./a: b",
      "\xc3\xa9t\xc3\xa9.c:1:2: error: unknown file",
      "a.c:12:7\ttab: error: x",
      "ld\t: warning: tab",
      QString(5000, QLatin1Char('/')) + ":1: x",
      QString(5000, QLatin1Char(' ')) + "a.c:1: x",
      QString::fromUtf8("many.c:3:1: warning: ") +
          QString(20000, QLatin1Char(':')),
  };
  for (const QString &line : made)
    compare(line, QStringLiteral("cc1"));
}

} // namespace
