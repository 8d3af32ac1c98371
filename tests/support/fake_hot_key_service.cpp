/*
 * Lets one registration at a time hold the chord: it enters itself in the service when built and
 * clears the entry when destroyed, so the service must outlive it.
 */
#include "support/fake_hot_key_service.h"

namespace pilvo {

class FakeHotKeyService::Registration final : public HotKeyRegistration {
public:
    Registration(FakeHotKeyService& service, std::function<void()> handler)
        : service_(service), pressed(std::move(handler)) {
        service_.registered_ = this;
    }
    ~Registration() override { service_.registered_ = nullptr; }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    FakeHotKeyService& service_;
    std::function<void()> pressed;
};

std::unique_ptr<HotKeyRegistration> FakeHotKeyService::registerDockChord(std::function<void()> pressed) {
    // Checked first, so a scripted failure wins even while the chord is taken.
    if (failure_) {
        throw HotKeyError(failure_->first, failure_->second);
    }
    // With two live registrations, destroying either would clear the pointer to the other.
    if (registered_ != nullptr) {
        throw HotKeyError(HotKeyError::registerStage, HotKeyError::alreadyTakenStatus);
    }
    return std::make_unique<Registration>(*this, std::move(pressed));
}

bool FakeHotKeyService::press() {
    if (registered_ == nullptr) {
        return false;
    }
    registered_->pressed();
    return true;
}

} // namespace pilvo
