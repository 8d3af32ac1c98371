/*
 * Lets window control run against real X clients while the test decides which processes count as
 * running applications. Windows come from the display through the accessibility object, and
 * applications from the ids stored in the workspace.
 */
#pragma once

#include "platform/linux/accessibility_x11.h"
#include "support/fake_workspace.h"
#include "windows/window_control_services.h"

#include <QCoreApplication>
#include <memory>
#include <vector>

namespace pilvo {

/// The test X clients as the workspace's regular applications.
class ClientWorkspace final : public FakeWorkspace {
public:
    using FakeWorkspace::runningApplications;
    // The list is built anew on each call, so a test can change the ids or the active one between
    // calls.
    std::vector<RunningApplication> runningApplications() override {
        std::vector<RunningApplication> running;
        for (const pid_t pid : clients) {
            RunningApplication application;
            application.processIdentifier = pid;
            application.localizedName = QStringLiteral("Client");
            application.isActive = pid == active;
            running.push_back(application);
        }
        return running;
    }

    std::vector<pid_t> clients;
    // No client has the id 0, so no application is active until a test sets this.
    pid_t active = 0;
};

/// Window control on the real display, with the test clients as the running applications.
inline WindowControlServices clientServices(const std::shared_ptr<AccessibilityX11>& accessibility,
                                            const std::shared_ptr<ClientWorkspace>& workspace) {
    WindowControlServices services;
    services.accessibility = accessibility;
    // Taken from the accessibility object, so both work with the same window server.
    services.windowServer = accessibility->windowServer();
    services.workspace = workspace;
    services.processIdentifier = static_cast<pid_t>(QCoreApplication::applicationPid());
    services.logSubsystem = QStringLiteral("com.quorvalen.Pilvo");
    return services;
}

} // namespace pilvo
