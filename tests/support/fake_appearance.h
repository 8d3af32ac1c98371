#pragma once

#include "platform/appearance.h"

namespace pilvo {

/// An appearance service whose answers tests set; light without reduced motion at first.
class FakeAppearance final : public AppearanceService {
public:
    /// Each setter tells the change observer, as the host does when the desktop changes.
    void setEffectiveAppearance(std::optional<SystemAppearance> appearance) {
        appearance_ = appearance;
        notifyChanged();
    }
    void setReduceMotion(bool reduce) {
        reduceMotion_ = reduce;
        notifyChanged();
    }

    std::optional<SystemAppearance> effectiveAppearance() const override { return appearance_; }
    bool reduceMotion() const override { return reduceMotion_; }

private:
    std::optional<SystemAppearance> appearance_ = SystemAppearance::light;
    bool reduceMotion_ = false;
};

} // namespace pilvo
