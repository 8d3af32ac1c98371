#include "platform/linux/display_identity.h"

#include <QCryptographicHash>
#include <QUuid>

namespace pilvo::DisplayIdentity {

namespace {

// The name space of the program's display UUIDs; fixed, so that the texts stay the same.
const QUuid displayNamespace(QStringLiteral("{5b0c7e52-3f8a-4d61-9a2e-7c4f1e9b8d36}"));

constexpr std::uint32_t nameBit = 0x80000000u;

} // namespace

std::uint32_t fromName(const QString& name) {
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        value = value << 8 | static_cast<std::uint8_t>(digest[index]);
    }
    return value | nameBit;
}

QString uuid(std::uint32_t displayID, const QString& name) {
    const QString uuidName = QString::number(displayID) + QLatin1Char('/') + name;
    return QUuid::createUuidV5(displayNamespace, uuidName).toString(QUuid::WithoutBraces).toUpper();
}

} // namespace pilvo::DisplayIdentity
