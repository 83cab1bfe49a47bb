/*
 * Only fills a keyword list: the words join those the base constructor left, and scanning stays in
 * CodeEditStandardParser.
 */
#include "ide/langs/CodeEditBatchParser.h"

CodeEditBatchParser::CodeEditBatchParser() : CodeEditStandardParser(true)
{
    m_keywords += QStringLiteral(
        "break call chcp chdir cd cls copy ctty date del dir echo erase exit for goto if md mkdir path "
        "pause prompt rem ren rename rd rmdir set shift time type ver verify vol")
        .split(QLatin1Char(' '));
}
