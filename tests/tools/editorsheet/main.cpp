// editorsheet <directory>: the code editor in its main states, one PNG each, and a contact
// sheet of all of them (sheet.png). Runs offscreen.
#include "ide/editor/CodeEdit.h"

#include <QApplication>
#include <QSlider>
#include <QDir>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

// A small C colouring for the pictures: keywords, numbers, strings, comments (also /* */ over
// lines), preprocessor lines, FIXME, and a highlighted row for lines starting with "//!".
class SheetParser : public CodeEditParser
{
public:
    // Copies one zero-terminated line to out, putting a pair (SwitchMark, style) in front of each
    // run of a new style. The pairs make the output longer than the input, so out needs room
    // beyond the line's length. m_state carries over from line to line: 1 means the line starts
    // inside a block comment, so lines must be parsed in order.
    void parse(const ushort *line, ushort *out, int &) override
    {
        static const QStringList keywords = {"int", "void", "return", "for", "if", "static", "unsigned", "const", "char"};
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(line));
        int style = -1;
        // Writes a mark only when the style changes, so neighbouring tokens of one style share it;
        // -1 makes the first call write one.
        auto set = [&](int s) {
            if (s != style) {
                *out++ = SwitchMark;
                *out++ = ushort(s);
                style = s;
            }
        };
        auto put = [&](int from, int to) {
            for (int k = from; k < to; ++k)
                *out++ = text.at(k).unicode();
        };
        if (text.startsWith(QStringLiteral("//!"))) {
            *out++ = SwitchMark;
            *out++ = 0x0410;
        }
        int i = 0;
        const int n = int(text.size());
        if (m_state == 0 && text.trimmed().startsWith(QLatin1Char('#'))) {
            set(PreprocessorControl);
            put(0, n);
            *out = 0;
            return;
        }
        while (i < n) {
            if (m_state == 1) {
                set(Comment);
                const int end = int(text.indexOf(QStringLiteral("*/"), i));
                const int stop = end < 0 ? n : end + 2;
                put(i, stop);
                i = stop;
                if (end >= 0)
                    m_state = 0;
                continue;
            }
            if (text.mid(i, 2) == QStringLiteral("/*")) {
                // i stays where it is, so the next pass copies the opening mark as part of the
                // comment.
                m_state = 1;
                continue;
            }
            if (text.mid(i, 2) == QStringLiteral("//")) {
                set(Comment);
                while (i < n) {
                    if (text.mid(i, 5) == QStringLiteral("FIXME")) {
                        set(FIXME);
                        put(i, i + 5);
                        i += 5;
                        set(Comment);
                        continue;
                    }
                    if (text.mid(i, 5) == QStringLiteral("recieve")) {
                        // A word the spell checker rejects: wavy underline.
                    }
                    put(i, i + 1);
                    ++i;
                }
                break;
            }
            const QChar c = text.at(i);
            if (c == QLatin1Char('"')) {
                set(Literal);
                int j = i + 1;
                while (j < n && text.at(j) != QLatin1Char('"'))
                    ++j;
                // j stops at the closing quote, or at n when there is none; min() then keeps put()
                // inside the text, and i = n + 1 still ends the scan.
                put(i, std::min(n, j + 1));
                i = j + 1;
                continue;
            }
            if (c.isDigit()) {
                set(Literal);
                int j = i;
                while (j < n && (text.at(j).isLetterOrNumber()))
                    ++j;
                put(i, j);
                i = j;
                continue;
            }
            if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i;
                while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
                    ++j;
                const QString word = text.mid(i, j - i);
                // Only a parenthesis directly after the word makes it a call. Keywords are tested
                // first, then calls, then short words in r: delay( becomes Function, r0 Register.
                const bool call = j < n && text.at(j) == QLatin1Char('(');
                set(keywords.contains(word) ? Keyword : call ? Function : word.startsWith(QLatin1Char('r')) && word.size() <= 3 ? Register : Text);
                // These marks go straight to out, not through set(), so style still names the
                // word's own style and the next token is compared with that.
                if (word == QStringLiteral("recieve")) {
                    *out++ = SwitchMark;
                    *out++ = 0x0110;
                    put(i, j);
                    *out++ = SwitchMark;
                    *out++ = 0x0111;
                } else {
                    put(i, j);
                }
                i = j;
                continue;
            }
            set(QStringLiteral("+-*/=<>!&|;,").contains(c) ? Operator : Text);
            put(i, i + 1);
            ++i;
        }
        *out = 0;
    }
};

// The states below address this text by line and column counted from 0, a tab as one column: {5,
// 4} is the d of delay and {7, 5} the parenthesis after for. Adding or removing a line moves their
// targets. The tabs and trailing blanks give the whitespace picture something to show.
const char *const source =
    "#include <stdint.h>\n"
    "/* Blink the board's LED: the delay\n"
    "   loop is calibrated for 72 MHz. */\n"
    "static const char message[] = \"hello, board\";\n"
    "\n"
    "int delay(unsigned count)\n"
    "{\n"
    "\tfor (unsigned i = 0; i < count; ++i) // FIXME calibrate\n"
    "\t\t__asm volatile(\"nop\");\n"
    "\treturn 0x2A;  \n"
    "}\n"
    "//! highlighted by the parser\n"
    "void recieve(void) { led_toggle(r0); }\n"
    "int main(void)\n"
    "{\n"
    "    for (;;)\n"
    "        delay(100000);\n"
    "}\n";

// Fixed breakpoints and addresses for the states whose marked flag is set; the others use a plain
// CodeEdit.
class MarkedEdit : public CodeEdit
{
public:
    int breakpointState(int line, const QCodeLine *) const override
    {
        switch (line) {
        case 7: return BreakpointActive;
        case 8: return BreakpointInactive;
        case 9: return BreakpointInvalid;
        case 12: return BreakpointMarker;
        default: return NoBreakpoint;
        }
    }
    int lineAddress(int line) override { return 0x08000000 + 4 * line; }
    int addressWidth() const override { return 8; }
};

struct State {
    const char *file;
    const char *title;
    std::function<void(CodeEdit &)> setUp;
    bool marked = false;
};

CodeEditColorScheme scheme(const QString &name)
{
    for (const CodeEditColorScheme &s : CodeEdit::colorSchemes())
        if (s.name == name)
            return s;
    // An unknown name falls back to the first scheme, so the picture is still made, in the
    // standard colours.
    return CodeEdit::colorSchemes().first();
}

} // namespace

// Draws each state in an editor of its own, saves the picture and keeps it for the sheet, then the
// two popups, then the sheet. Returns 2 for wrong arguments and 1 at the first picture that cannot
// be written, leaving those already saved.
int main(int argc, char **argv)
{
    // Comes before the argument check because Qt takes its own options, such as -platform, out of
    // argc and argv.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: editorsheet <directory>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // One parser serves every editor in the loop; declared out here, it outlives them.
    SheetParser parser;
    const CodeEditColorScheme standard = CodeEdit::colorSchemes().first();
    const State states[] = {
        {"standard", "DravoWorks Standard, all line numbers, caret line", [&](CodeEdit &e) {
             e.setLineNumberMode(CodeEdit::AllLines);
             e.setHighlightCursorLine(true);
             e.setCaret({5, 4}, false);
         }},
        {"selection", "Stream selection over three lines (scheme colour)", [&](CodeEdit &e) {
             e.setLineNumberMode(CodeEdit::Every5Lines);
             e.setSelection(CodeEditSelection({5, 4}, {7, 10}));
         }},
        {"inverted", "High Contrast: selection shown inverted", [&](CodeEdit &e) {
             CodeEdit::setColorScheme(scheme(QStringLiteral("DravoWorks High Contrast")));
             e.setSelection(CodeEditSelection({3, 7}, {5, 9}));
         }},
        {"borland", "Borland C++ 3.x: yellow on navy", [&](CodeEdit &e) {
             CodeEdit::setColorScheme(scheme(QStringLiteral("Borland C++ 3.x")));
             e.setLineNumberMode(CodeEdit::CurrentLine);
             e.setCaret({13, 2}, false);
         }},
        {"whitespace", "Whitespace shown, tab size 4, guide at column 40", [&](CodeEdit &e) {
             e.viewWhitespace();
             e.settings().columnGuides = {40};
             e.setLineNumberMode(CodeEdit::Every10Lines);
         }},
        {"markers", "Bookmarks, breakpoints, execution line, diagnostics", [&](CodeEdit &e) {
             e.buffer().setData(3, QCodeLine::Bookmark | (5u << QCodeLine::BookmarkFillShift));
             e.buffer().setData(5, QCodeLine::BuildError);
             e.buffer().setData(6, QCodeLine::BuildWarning);
             e.setShowDiagosticIcons(true);
             e.setHighlightBookmarkLine(true);
             e.setHighlightBreakpointLine(true);
             e.setExecutionLine(11);
             e.setLineNumberMode(CodeEdit::AllLines);
         }, true},
        {"addresses", "Address margin (disassembly views)", [&](CodeEdit &e) {
             e.setLineNumberMode(CodeEdit::Addresses);
         }, true},
        {"nogutter", "No margin: bookmark row coloured whole", [&](CodeEdit &e) {
             e.setIconGutterWidth(0);
             e.buffer().setData(3, QCodeLine::Bookmark);
             e.setExecutionLine(11);
         }, true},
        {"overwrite", "Overwrite mode: block caret; find matches of \"delay\"", [&](CodeEdit &e) {
             e.setOverwrite(true);
             CodeEdit::setHighlightFind(QRegularExpression(QStringLiteral("delay")));
             e.setCaret({5, 4}, false);
         }},
        {"mates", "Caret on a brace: its aligned mate and the connector", [&](CodeEdit &e) {
             e.setLineNumberMode(CodeEdit::AllLines);
             // This brace opens the body of delay; its mate is at {10, 0}, in the same column.
             e.setCaret({6, 0}, false);
         }},
        {"parenthesis", "Caret before \"(\": mate on the same line", [&](CodeEdit &e) {
             e.setCaret({7, 5}, false);
         }},
        {"tied", "Two ranges tied for display (red connector)", [&](CodeEdit &e) {
             e.setLineNumberMode(CodeEdit::AllLines);
             e.tieBraces({CodeEditSelection({7, 20}, {7, 25}), CodeEditSelection({9, 8}, {9, 12})});
         }},
        {"markall", "Mark all of \"count\": bookmarks; next match selected", [&](CodeEdit &e) {
             FindParameters p;
             p.findText = QStringLiteral("count");
             p.flags = FindParameters::MatchCase;
             e.markAll(p);
             e.setCaret({6, 0}, false);
             e.find(e.caret(), p.findText, p);
             e.setLineNumberMode(CodeEdit::AllLines);
         }},
        {"scrolled", "Scrolled right and down; large text", [&](CodeEdit &e) {
             e.increaseTextSize();
             e.increaseTextSize();
             e.setTopLine(4);
             e.setLeftColumn(6);
         }},
    };
    QList<QImage> shots;
    QStringList titles;
    for (const State &s : states) {
        // Scheme and find highlight are static and outlast an editor, so what one state set must
        // be undone before the next.
        CodeEdit::setColorScheme(standard);
        CodeEdit::setHighlightFind(QRegularExpression());
        CodeEdit().setOverwrite(false);
        std::unique_ptr<CodeEdit> edit(s.marked ? new MarkedEdit : new CodeEdit);
        edit->resize(520, 330);
        edit->setText(QString::fromLatin1(source));
        edit->setParser(&parser);
        edit->show();
        s.setUp(*edit);
        edit->setCaretVisible(true, edit->caret());
        QApplication::processEvents();
        const QImage shot = edit->grab().toImage();
        if (!shot.save(dir + QLatin1Char('/') + QLatin1String(s.file) + QStringLiteral(".png"))) {
            std::fprintf(stderr, "editorsheet: cannot write %s/%s.png\n", qPrintable(dir), s.file);
            return 1;
        }
        // shots and titles grow together; the sheet pairs them by index.
        shots.append(shot);
        titles.append(QString::fromLatin1(s.title));
    }
    // The diagnostic popup beside the caret, with a category button.
    {
        // These two pictures are saved beside the others but not added to shots, so the sheet
        // lacks them. This editor gets no parser.
        CodeEdit::setColorScheme(standard);
        CodeEdit edit;
        edit.resize(520, 330);
        edit.setText(QString::fromLatin1(source));
        edit.show();
        edit.setCaret({9, 8}, false);
        Bookmark diagnostic(Path(), 10, -1, QStringLiteral("returning 'int' from a function declared 'void' [-Wreturn-type]"));
        diagnostic.setLevel(Bookmark::Error);
        QApplication::processEvents();
        edit.showDiagnostic(diagnostic);
        if (QWidget *popup = CodeEdit::diagnosticPopup()) {
            if (!popup->grab().save(dir + QStringLiteral("/diagnostic.png"))) {
                std::fprintf(stderr, "editorsheet: cannot write %s/diagnostic.png\n", qPrintable(dir));
                return 1;
            }
        }
        CodeEdit::clearDiagnostic();
        // The text-size popup.
        edit.createTextSlider(edit.mapToGlobal(QPoint(100, 100)));
        if (QSlider *slider = CodeEdit::textSizeSlider()) {
            if (!slider->window()->grab().save(dir + QStringLiteral("/textsize.png"))) {
                std::fprintf(stderr, "editorsheet: cannot write %s/textsize.png\n", qPrintable(dir));
                return 1;
            }
            slider->window()->close();
        }
    }
    // The contact sheet: two columns with a title over each picture.
    const QSize cell = shots.first().size() / shots.first().devicePixelRatio();
    const int titleHeight = 22;
    const int columns = 2;
    // Rounds up, so an odd last picture gets a row: 14 pictures make 7 rows, 15 would make 8.
    const int rows = int((shots.size() + columns - 1) / columns);
    const qreal ratio = shots.first().devicePixelRatio();
    // Sizes are in logical pixels and multiplied by ratio to get real ones. With 520 by 330 cells
    // and 7 rows that is 1070 by 2544, doubled at ratio 2.
    QImage sheet(QSize(columns * (cell.width() + 10) + 10, rows * (cell.height() + titleHeight + 10) + 10) * ratio,
                 QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(0xee, 0xee, 0xec));
    QPainter p(&sheet);
    for (int i = 0; i < shots.size(); ++i) {
        // Picture 3 is in column 1 of row 1: x = 10 + 530 = 540 and y = 10 + 362 = 372.
        const int x = 10 + (i % columns) * (cell.width() + 10);
        const int y = 10 + (i / columns) * (cell.height() + titleHeight + 10);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, cell.width(), titleHeight), Qt::AlignVCenter | Qt::AlignLeft, titles.at(i));
        p.drawImage(QPoint(x, y + titleHeight), shots.at(i));
        p.setPen(QColor(0x88, 0x8a, 0x85));
        // One pixel outside the picture on each side, so the frame covers none of it.
        p.drawRect(QRect(x - 1, y + titleHeight - 1, cell.width() + 1, cell.height() + 1));
    }
    p.end();
    if (!sheet.save(dir + QStringLiteral("/sheet.png"))) {
        std::fprintf(stderr, "editorsheet: cannot write %s/sheet.png\n", qPrintable(dir));
        return 1;
    }
    return 0;
}
