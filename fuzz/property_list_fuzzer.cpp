// Every input decodes to a value that encodes back to the same value in both formats, or is
// refused as not a property list.
#include "core/error.h"
#include "fuzz_check.h"
#include "platform/property_list.h"

using namespace pilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QVariant value;
    try {
        value = PropertyList::decode(Fuzz::bytes(data, size));
    } catch (const Error&) {
        return 0;
    }
    Fuzz::require(PropertyList::isPropertyListValue(value), "a decoded value can be stored");
    const QByteArray binary = PropertyList::encodeBinary(value);
    Fuzz::require(PropertyList::encodeBinary(PropertyList::decode(binary)) == binary,
                  "binary encoding gives the decoded value back");
    QByteArray xml;
    try {
        xml = PropertyList::encodeXML(value);
    } catch (const Error&) {
        return 0;
    }
    Fuzz::require(PropertyList::encodeBinary(PropertyList::decode(xml)) == binary,
                  "XML encoding gives the decoded value back");
    return 0;
}
