// The own XML parser: whatever it accepts it writes out, and what it wrote parses again to a
// document that writes the same bytes. The first byte picks the load mode and indentation.
#include "foundation/XMLDocument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1)
        return 0;
    const bool keepText = data[0] & 1;
    // Indentation adds text between elements, which a text-keeping load would read back.
    const unsigned indent = keepText ? 0 : (data[0] >> 1) & 3;
    const char *text = reinterpret_cast<const char *>(data + 1);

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
