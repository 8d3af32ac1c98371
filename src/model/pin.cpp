/*
 * Converts the pin list to compact JSON and back. Decoding is strict: decodePin() checks one
 * element, and the first one it refuses makes the whole list unreadable, so a caller never
 * receives part of a list. DockModel::loadPins() relies on this to choose between keeping the list
 * and importing a new one.
 */
#include "model/pin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pilvo {

namespace {

const QString pathKey = QStringLiteral("path");
const QString kindKey = QStringLiteral("kind");
const QString titleKey = QStringLiteral("title");

std::optional<Pin> decodePin(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(pathKey), kind = object.value(kindKey),
                     title = object.value(titleKey);
    // toObject() gives an empty object for any other type, so the lookups above are harmless and
    // the type is checked here.
    if (!value.isObject() || !path.isString() || !kind.isString()) {
        return std::nullopt;
    }
    const std::optional<DockItem::Kind> decodedKind = DockItem::kindFromRawValue(kind.toString());
    // A null or absent title means none, but a title such as 5 refuses the pin, as does an unknown
    // kind.
    if (!decodedKind || !(title.isString() || title.isNull() || title.isUndefined())) {
        return std::nullopt;
    }
    return Pin{path.toString(), *decodedKind,
               title.isString() ? std::optional(title.toString()) : std::nullopt};
}

} // namespace

QByteArray Pin::encode(const std::vector<Pin>& pins) {
    QJsonArray array;
    for (const Pin& pin : pins) {
        QJsonObject object{{pathKey, pin.path}, {kindKey, DockItem::rawValue(pin.kind)}};
        // An empty title is still written, so it stays distinct from no title after decoding.
        if (pin.title) {
            object.insert(titleKey, *pin.title);
        }
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<std::vector<Pin>> Pin::decode(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Empty data is a parse error and gives none, whereas "[]" gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    std::vector<Pin> pins;
    for (const QJsonValue& value : document.array()) {
        std::optional<Pin> pin = decodePin(value);
        if (!pin) {
            return std::nullopt;
        }
        pins.push_back(std::move(*pin));
    }
    return pins;
}

} // namespace pilvo
