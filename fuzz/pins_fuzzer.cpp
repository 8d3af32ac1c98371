// The stored pin list and the system Dock's preferences, read from any bytes: a pin list that
// decodes encodes back the same, and import and clean-up end with a list that holds each id once.
#include "core/error.h"
#include "fuzz_check.h"
#include "model/pin_list.h"
#include "model/system_dock_pins.h"
#include "platform/property_list.h"

#include <QDir>
#include <QSet>

using namespace pilvo;

namespace {

QString itemID(const QString& path) {
    return QDir::cleanPath(path);
}

void checkSanitized(const std::vector<Pin>& pins) {
    const std::vector<Pin> kept = PinList::sanitized(pins, itemID, QStringLiteral("/Applications/Pilvo.app"));
    QSet<QString> ids;
    for (const Pin& pin : kept) {
        Fuzz::require(!ids.contains(itemID(pin.path)), "each id is pinned once");
        ids.insert(itemID(pin.path));
    }
    Fuzz::require(PinList::sanitized(kept, itemID, QStringLiteral("/Applications/Pilvo.app")) == kept,
                  "a clean list stays as it is");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (const std::optional<std::vector<Pin>> pins = Pin::decode(bytes)) {
        Fuzz::require(Pin::decode(Pin::encode(*pins)) == pins, "a stored pin list reads back the same");
        checkSanitized(*pins);
    }
    QVariant domain;
    try {
        domain = PropertyList::decode(bytes);
    } catch (const Error&) {
        return 0;
    }
    if (domain.typeId() == QMetaType::QVariantMap) {
        const std::vector<Pin> imported = SystemDockPins::imported(domain.toMap());
        Fuzz::require(Pin::decode(Pin::encode(imported)) == imported, "imported pins can be stored");
        checkSanitized(imported);
    }
    return 0;
}
