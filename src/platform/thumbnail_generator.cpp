/*
 * Answers a thumbnail request with none by running the completion inside generate(), before the
 * caller holds the returned request.
 */
#include "platform/thumbnail_generator.h"

#include "core/logger.h"

namespace pilvo {

std::shared_ptr<ThumbnailRequest> ThumbnailGenerator::generate(const QString&, int, Completion completion) {
    systemLog(QStringLiteral("Thumbnails are not supported here."));
    completion(std::nullopt);
    return std::make_shared<ThumbnailRequest>();
}

} // namespace pilvo
