#pragma once

#include "core/error.h"
#include "platform/login_item.h"

#include <optional>

namespace pilvo {

/// A login item in memory; the next registration or removal can be made to fail.
class FakeLoginItem final : public LoginItemService {
public:
    /// The next `registerItem()` or `unregisterItem()` throws an error with `message` and changes
    /// nothing.
    void failNext(QString message) { failure_ = std::move(message); }

    void setEnabled(bool enabled) { enabled_ = enabled; }

    bool isEnabled() const override { return enabled_; }
    void registerItem() override { change(true); }
    void unregisterItem() override { change(false); }

    int changes = 0;

private:
    void change(bool enabled) {
        if (std::optional<QString> failure = std::exchange(failure_, std::nullopt)) {
            throw Error(*failure);
        }
        ++changes;
        enabled_ = enabled;
    }

    bool enabled_ = false;
    std::optional<QString> failure_;
};

} // namespace pilvo
