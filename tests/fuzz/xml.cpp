// The own XML parser: whatever it accepts it writes out, and what it wrote parses again to a
// document that writes the same bytes; streamed, it reports the document it loads, with the same
// error, also when it arrives in pieces. The first byte picks the load mode and indentation.
#include "foundation/XMLDocument.h"
#include "foundation/tests/XMLEventDump.h"
#include "foundation/tests/XMLSupport.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1)
        return 0;
    const bool keepText = data[0] & 1;
    // Indentation adds text between elements, which a text-keeping load would read back.
    const unsigned indent = keepText ? 0 : (data[0] >> 1) & 3;
    const char *text = reinterpret_cast<const char *>(data + 1);

    {
        // A loaded document's text ends at the first zero byte; the stream is given that text.
        const void *zero = std::memchr(text, '\0', size - 1);
        const std::size_t length = zero ? std::size_t(static_cast<const char *>(zero) - text) : size - 1;
        XMLDocument loaded(true);
        const bool ok = loaded.loadFromBuffer(text, length);
        xmltest::EventDump events;
        XMLParser parser(true);
        const bool hasRoot = parser.parse(events, text, text + length);
        fuzz::check((parser.error() == XMLParser::NoError) == ok, "the stream and the load disagree on failing");
        fuzz::check(ok || (parser.errorMessage() == loaded.errorText() && parser.line() == loaded.errorLine()),
                    "the stream fails with another error", QByteArray::fromStdString(parser.errorMessage()));
        fuzz::check(hasRoot == (loaded.root() != nullptr), "the stream and the load disagree on the root");
        const std::string streamed = hasRoot ? events.root() : "(none)";
        fuzz::check(streamed == dumpXML(loaded.root(), true, false), "the stream reports another document",
                    QByteArray::fromStdString(streamed + "\n----\n" + dumpXML(loaded.root(), true, false)));

        // Handed out in pieces (of a size the first byte picks), the text reports the same
        // events, and the parser never reads what it was not given yet.
        xmltest::EventLog whole;
        XMLParser wholeParser(true);
        const bool wholeRoot = wholeParser.parse(whole, text, text + length);
        // One byte more, so that even an empty text has a place (a null end means a failure).
        std::vector<char> copy(text, text + length);
        copy.push_back('\0');
        xmltest::EventLog pieces;
        XMLParser piecesParser(true);
        bool piecesRoot;
        {
            xmltest::PieceSupply supply(copy.data(), length, 1 + (data[0] >> 4));
            piecesRoot = piecesParser.parse(pieces, copy.data(), copy.data(), &supply);
        }
        fuzz::check(piecesRoot == wholeRoot && piecesParser.error() == wholeParser.error()
                        && piecesParser.line() == wholeParser.line()
                        && piecesParser.errorMessage() == wholeParser.errorMessage(),
                    "the text in pieces ends otherwise",
                    QByteArray::fromStdString(piecesParser.errorMessage() + " at " + std::to_string(piecesParser.line())
                                              + "\n----\n" + wholeParser.errorMessage() + " at "
                                              + std::to_string(wholeParser.line())));
        fuzz::check(pieces.log == whole.log, "the text in pieces reports other events",
                    QByteArray::fromStdString(pieces.log + "\n----\n" + whole.log));
    }

    XMLDocument document(keepText);
    if (!document.loadFromBuffer(text, size - 1))
        return 0;
    const std::string first = document.toBytes(indent);

    XMLDocument again(keepText);
    fuzz::check(again.loadFromBuffer(first.data(), first.size()), "the saved document does not parse",
                QByteArray::fromStdString(first) + "\n" + again.errorText());
    const std::string second = again.toBytes(indent);
    fuzz::check(second == first, "the saved document parses to another tree",
                QByteArray::fromStdString(first) + "\n----\n" + QByteArray::fromStdString(second));
    return 0;
}
