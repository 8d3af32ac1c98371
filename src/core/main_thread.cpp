/*
 * Queues work for the application object's thread and tells whether the caller is on it.
 */
#include "core/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace pilvo {

void dispatchToMain(std::function<void()> work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // The application is the call's context, so work still queued when it is destroyed is dropped.
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

bool isMainThread() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        return QThread::currentThread() == application->thread();
    }
    // Initialised once, by whichever thread gets here first.
    static const QThread* first = QThread::currentThread();
    return QThread::currentThread() == first;
}

} // namespace pilvo
