/*
 * Colours markup one line at a time with a small state machine whose state survives in m_state, so
 * tags, comments and attribute values may span lines. Inside a comment, tag or value the switch
 * handles each character and continues; only content reaches the entity and "<" rules below it.
 * Lines must be parsed in order.
 */
#include "ide/langs/CodeEditXMLParser.h"

#include "ide/langs/CodeEditParserSupport.h"

using namespace CodeEditCharacters;

// Every line starts with the switch of its state (content Text, comment Comment, tag XML
// Attribute, value Literal). Marks ("<", "</", "<!", ">", "/>", "-->"'s ">") are Keyword,
// element names and entity references XML Markup, the quotes of a value Disassembly.
void CodeEditXMLParser::parse(const ushort *line, ushort *out, int &)
{
    CodeEditWriter w{out};
    if (!line) {
        w.finish();
        return;
    }
    int &markupState = m_state;
    static constexpr int startStyle[5] = {0, 2, 14, 14, 1};
    // Runs before the table is indexed; 3 is not a state, so its entry in startStyle is never
    // used.
    if (markupState < 0 || markupState > 4 || markupState == 3)
        markupState = 0;
    w.writeSwitch(startStyle[markupState]);
    const ushort *p = line;
    while (*p) {
        const ushort c = *p;
        switch (markupState) {
        case 1:
            if (c == '-' && p[1] == '-' && p[2] == '>') {
                w.put(*p++);
                w.put(*p++);
                // The two dashes keep the comment style; only ">" is coloured as a mark.
                w.switchTo(3);
                w.put(*p++);
                w.switchTo(0);
                markupState = 0;
            } else {
                w.put(*p++);
            }
            continue;
        case 4:
            // Only a double quote leaves the value, so ">" inside it does not end the tag.
            if (c == '"') {
                w.switchTo(4);
                w.put(*p++);
                w.switchTo(14);
                markupState = 2;
            } else {
                w.put(*p++);
            }
            continue;
        case 2:
            if (c == '"') {
                w.switchTo(4);
                w.put(*p++);
                w.switchTo(1);
                markupState = 4;
            } else if (c == '>' || (c == '/' && p[1] == '>')) {
                w.switchTo(3);
                if (c == '/')
                    w.put(*p++);
                w.put(*p++);
                w.switchTo(0);
                markupState = 0;
            } else {
                w.put(*p++);
            }
            continue;
        default:
            break;
        }
        if (c == '&') {
            w.switchTo(5);
            // Stops after ";" or at the end of the line, and leaves the state at content either
            // way.
            while (*p) {
                const ushort u = *p;
                w.put(*p++);
                if (u == ';')
                    break;
            }
            continue;
        }
        if (c == '<') {
            w.switchTo(3);
            w.put(*p++);
            if (*p == '/') {
                w.put(*p++);
                // The name is not copied here. For "</b>" state 2 copies "b" while style 5 is
                // still in force, then handles ">" and returns to content.
                w.switchTo(5);
                markupState = 2;
            } else if (p[0] == '!' && p[1] == '-' && p[2] == '-') {
                w.put(*p++);
                w.switchTo(2);
                w.put(*p++);
                w.put(*p++);
                markupState = 1;
            } else if (*p) {
                w.switchTo(5);
                // Stops only at white space or ">", so in "<br/>" the "/" is coloured with the
                // name. A blank after the name opens state 2; a direct ">" leaves the state at
                // content.
                while (*p && !isSpace(*p) && *p != '>')
                    w.put(*p++);
                if (*p == '>') {
                    w.switchTo(3);
                    w.put(*p++);
                } else if (*p) {
                    w.put(*p++);
                    w.switchTo(14);
                    markupState = 2;
                }
            }
            continue;
        }
        w.switchTo(0);
        w.put(*p++);
    }
    w.finish();
}
