/*
 * Colours Serial Vector Format in a single pass over a zero-terminated line, while the STAPL class
 * only adds keywords to the standard lexer. The scanner picks a style from the first character of
 * each token and sends everything through CodeEditWriter, which emits a switch only when the style
 * changes.
 */
#include "ide/langs/CodeEditSVFParser.h"

#include "ide/langs/CodeEditParserSupport.h"

using namespace CodeEditCharacters;

CodeEditSVFParser::CodeEditSVFParser()
{
    commandWords = QStringLiteral("enddr endir frequency hdr hir pio piomap runtest sdr sir state tdr tir trst "
                                  "tdi tdo mask smask endstate maximum")
                       .split(QLatin1Char(' '));
    argumentWords = QStringLiteral("reset idle drselect drcapture drshift drpause drexit1 drexit2 drupdate "
                                   "irselect ircapture irshift irpause irexit1 irexit2 irupdate hz in out tck "
                                   "inout sec on off z absent")
                        .split(QLatin1Char(' '));
}

// Per line, no carried state:
//   "!" or "//"                 Comment to the end of the line
//   letter or digit             a word of letters, digits and "_": Keyword (command word),
//                               Preprocessor Control (argument word) or Literal
//   punctuation                 Operator
//   space                       the style of what precedes it
//   anything else               Text
void CodeEditSVFParser::parse(const ushort *line, ushort *out, int &)
{
    // A switch takes two units and at most one precedes each character, so out needs room for up
    // to three units per character plus the final 0.
    CodeEditWriter w{out};
    if (!line) {
        w.finish();
        return;
    }
    const ushort *p = line;
    while (*p) {
        const ushort c = *p;
        if (c == '!' || (c == '/' && p[1] == '/')) {
            w.switchTo(2);
            while (*p)
                w.put(*p++);
            break;
        }
        if (isAlnum(c)) {
            const ushort *s = p;
            while (isAlnum(*p) || *p == '_')
                ++p;
            // The lower-case copy serves the lookup only; the characters written below come from
            // the line, so its capitals survive.
            const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(s), p - s).toLower();
            w.switchTo(commandWords.contains(word) ? 3 : argumentWords.contains(word) ? 6 : 1);
            while (s < p)
                w.put(*s++);
            continue;
        }
        // A space falls through both tests and causes no switch. In "sdr 8;" the style goes 3 for
        // "sdr" and the space, 1 for "8", 7 for ";". A leading "_" is punctuation here, though
        // inside a word it belongs to the word.
        if (isPunct(c))
            w.switchTo(7);
        else if (c != ' ')
            w.switchTo(0);
        w.put(*p++);
    }
    w.finish();
}

CodeEditSTAPLParser::CodeEditSTAPLParser() : CodeEditStandardParser(true)
{
    m_keywords += QStringLiteral(
        "ACTION BOOLEAN CALL CRC DATA DRSCAN DRSTOP ENDDATA ENDPROC EXIT EXPORT FOR GOTO IF INTEGER IRSCAN "
        "IRSTOP NEXT NOTE POP POSTDR POSTIR PREDR PREIR PRINT PROCEDURE PUSH STATE TRST WAIT BOOL CAPTURE CHR$ "
        "COMPARE CYCLES INT MAX OPTIONAL RECOMMENDED STEP THEN TO USES USEC VECTOR VMAP FREQUENCY ELSE BEGIN END "
        "WHILE WEND REPEAT UNTIL RESET IDLE DRSELECT DRCAPTURE DRSHIFT DREXIT1 DRPAUSE DREXIT2 DRUPDATE IRSELECT "
        "IRCAPTURE IRSHIFT IREXIT1 IRPAUSE IREXIT2 IRUPDATE")
        .split(QLatin1Char(' '));
}
