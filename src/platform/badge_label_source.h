#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// The badge labels that running applications publish (an unread count, a short word), by
/// process id. Main thread only.
class BadgeLabelSource {
public:
    virtual ~BadgeLabelSource() = default;

    /// The raw label the application with `processIdentifier` shows now, or none. Ids below 1
    /// never have a label.
    virtual std::optional<QString> label(pid_t processIdentifier) const = 0;

    /// Called on the main thread after a label appeared, changed or went away.
    void setOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

protected:
    void labelsChanged() const {
        if (onChange_) {
            onChange_();
        }
    }

private:
    std::function<void()> onChange_;
};

} // namespace pilvo
