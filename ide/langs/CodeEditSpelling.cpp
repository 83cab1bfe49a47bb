#include "ide/langs/CodeEditSpelling.h"

#include "ide/langs/CodeEditParserSupport.h"
#include "ide/langs/MySpell.h"
#include "properties/EnvironmentSettings.h"

#include <QString>

QStringList g_ignores;

namespace CodeEditSpelling {

bool active()
{
    if (!mySpell || !environment || !environment->textEditorSpellChecking)
        return false;
    return environment->textEditorSpellChecking->toBool();
}

bool startsWord(ushort u)
{
    return CodeEditCharacters::isAlpha(u);
}

void copyWord(const ushort *&in, CodeEditWriter &out, bool check)
{
    const ushort *end = in;
    while (CodeEditCharacters::isAlpha(*end) || *end == '\'')
        ++end;
    // Apostrophes that end the run close a quotation (``stdio'', the users') and are not
    // part of the word that is checked; they are copied after it unmarked.
    const ushort *wordEnd = end;
    while (wordEnd - in > 1 && wordEnd[-1] == '\'')
        --wordEnd;
    const qsizetype length = wordEnd - in;
    bool misspelt = false;
    // A single letter is never marked: it is no word to correct, and the marks around it
    // could outgrow the caller's buffer on a line of one-letter runs between markup.
    if (check && mySpell && length > 1) {
        const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(in), length);
        if (word.toUpper() != word && !g_ignores.contains(word))
            misspelt = mySpell->spell(word.toLatin1().constData()) == 0;
    }
    if (misspelt)
        out.writeSwitch(CodeEditParser::WavyUnderline | CodeEditParser::AttributesOn);
    while (in < wordEnd)
        out.put(*in++);
    if (misspelt)
        out.writeSwitch(CodeEditParser::WavyUnderline | CodeEditParser::AttributesOff);
    while (in < end)
        out.put(*in++);
}

} // namespace CodeEditSpelling
