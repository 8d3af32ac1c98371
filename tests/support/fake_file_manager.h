#pragma once

#include "core/error.h"
#include "platform/file_manager.h"

#include <QHash>
#include <vector>

namespace pilvo {

/// Records copies and moves without touching files; a source can be scripted to fail, and a
/// destination at or below its source is refused as the host refuses it.
class FakeFileManager final : public FileManager {
public:
    struct Operation {
        enum class Kind { copy, move };
        Kind kind;
        QString source;
        QString destination;
        friend bool operator==(const Operation&, const Operation&) = default;
    };

    void failFor(const QString& source, Error error) { failures_.insert(source, std::move(error)); }

    const std::vector<Operation>& operations() const { return operations_; }

    void copyItem(const QString& source, const QString& destination) override {
        perform(Operation::Kind::copy, source, destination);
    }
    void moveItem(const QString& source, const QString& destination) override {
        perform(Operation::Kind::move, source, destination);
    }

private:
    void perform(Operation::Kind kind, const QString& source, const QString& destination) {
        refuseIntoItself(source, destination);
        if (const auto failure = failures_.constFind(source); failure != failures_.constEnd()) {
            throw *failure;
        }
        operations_.push_back({kind, source, destination});
    }

    QHash<QString, Error> failures_;
    std::vector<Operation> operations_;
};

} // namespace pilvo
