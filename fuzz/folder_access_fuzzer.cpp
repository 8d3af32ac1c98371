// The remembered folders, read from any stored bytes: reading and asking for leases never fails
// unchecked, and a folder remembered afterwards is found by a store that reads the result.
#include "core/error.h"
#include "fuzz_check.h"
#include "model/folder_access_store.h"
#include "platform/linux/bookmarks_linux.h"
#include "support/fake_preference_service.h"

#include <QDir>

using namespace pilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folders are made once per process and reused; the nested one gives the leases a path
    // below the remembered folder.
    static const QString folder = [] {
        const QString path = Fuzz::home() + QStringLiteral("/Projects");
        QDir().mkpath(path + QStringLiteral("/inner"));
        return path;
    }();
    // A new domain for each input keeps folders remembered by one run out of the next.
    const auto domain = std::make_shared<FakePreferenceDomain>(QStringLiteral("com.example.fuzz"));
    domain->setStored({{FolderAccessStore::bookmarksKey, Fuzz::bytes(data, size)}});
    UserDefaults defaults(domain);
    const auto bookmarks = std::make_shared<LinuxBookmarkService>();
    {
        // The inner scope destroys this store before the second is built, so the second cannot
        // draw on its memory.
        FolderAccessStore store(defaults, bookmarks);
        // Covers a real subfolder, the root and a null path; an Error is an accepted answer for
        // each.
        for (const QString& path : {folder + QStringLiteral("/inner"), QStringLiteral("/"), QString()}) {
            try {
                store.lease(path);
            } catch (const Error&) {
            }
        }
        try {
            store.remember(folder);
        } catch (const Error&) {
            return 0;
        }
    }
    FolderAccessStore reread(defaults, bookmarks);
    std::shared_ptr<FolderAccessLease> lease;
    try {
        // Asks for the subfolder although its parent was remembered, so a lease must also cover
        // what lies below.
        lease = reread.lease(folder + QStringLiteral("/inner"));
    } catch (const Error&) {
        Fuzz::require(false, "a folder just remembered can be leased");
    }
    Fuzz::require(lease != nullptr, "a folder just remembered is found again");
    return 0;
}
