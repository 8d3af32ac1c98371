/*
 * Answers typed reads from two layers, the stored domain and the defaults registered in memory.
 * The typed getters all go through object(), which picks the layer, and convert only what it
 * returns. A stored value of an unsuitable type therefore hides the registered one: with "abc"
 * stored over a registered 5, doubleValue() gives 0.
 */
#include "platform/user_defaults.h"

namespace pilvo {

namespace {

bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

bool isTrueText(const QString& text) {
    return text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

} // namespace

UserDefaults::UserDefaults(std::shared_ptr<PreferenceDomain> domain) : domain_(std::move(domain)) {}

void UserDefaults::registerDefaults(const QVariantMap& values) {
    const std::lock_guard lock(mutex_);
    // A key that is registered already takes the new value.
    registered_.insert(values);
}

std::optional<QVariant> UserDefaults::object(const QString& key) const {
    if (auto stored = domain_->value(key)) {
        return stored;
    }
    // The lock guards registered_ alone and is taken after the domain has answered, so it is not
    // held during that call. It must last until the value found is copied into the result.
    const std::lock_guard lock(mutex_);
    const auto found = registered_.find(key);
    return found == registered_.end() ? std::nullopt : std::optional(*found);
}

bool UserDefaults::boolValue(const QString& key) const {
    const std::optional<QVariant> value = object(key);
    if (!value) {
        return false;
    }
    if (value->typeId() == QMetaType::Bool) {
        return value->toBool();
    }
    if (isNumber(*value)) {
        return value->toDouble() != 0;
    }
    return value->typeId() == QMetaType::QString && isTrueText(value->toString());
}

double UserDefaults::doubleValue(const QString& key) const {
    const std::optional<QVariant> value = object(key);
    if (!value) {
        return 0;
    }
    if (isNumber(*value)) {
        return value->toDouble();
    }
    if (value->typeId() == QMetaType::Bool) {
        return value->toBool() ? 1 : 0;
    }
    bool parsed = false;
    // parsed stays false for data, lists and other types, and for text that is not wholly a
    // number: "12" gives 12, "12 px" gives 0.
    const double number = value->typeId() == QMetaType::QString ? value->toString().toDouble(&parsed) : 0;
    return parsed ? number : 0;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const std::optional<QVariant> value = object(key);
    // Nothing is converted, so a stored number 5 gives none rather than "5".
    return value && value->typeId() == QMetaType::QString ? std::optional(value->toString()) : std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const std::optional<QVariant> value = object(key);
    return value && value->typeId() == QMetaType::QByteArray ? std::optional(value->toByteArray())
                                                             : std::nullopt;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    // An invalid QVariant becomes none, the same request that removeValue() makes.
    domain_->setValue(key, value.isValid() ? std::optional(value) : std::nullopt);
}

void UserDefaults::removeValue(const QString& key) {
    domain_->setValue(key, std::nullopt);
}

bool UserDefaults::synchronize() {
    return domain_->synchronize();
}

} // namespace pilvo
