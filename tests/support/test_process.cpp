#include "support/test_process.h"

#include "platform/linux/file_descriptor.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pilvo {

namespace {

// True when the pipe closed without a byte: the exec succeeded.
bool waitForExec(int readEnd) {
    char byte = 0;
    ssize_t count = 0;
    while ((count = read(readEnd, &byte, 1)) < 0 && errno == EINTR) {
    }
    return count == 0;
}

} // namespace

TestProcess::TestProcess(const QString& program, const QStringList& arguments, Start start) {
    // Everything the child touches is made before fork: it may only make async-signal-safe calls.
    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> texts{path};
    for (const QString& argument : arguments) {
        texts.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // The child's copy of the pipe closes when exec succeeds: the read below returns when the
    // program runs, so that /proc shows it and not a copy of this process.
    std::array<int, 2> execPipe{};
    if (pipe2(execPipe.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    FileDescriptor readEnd(execPipe[0]);
    FileDescriptor writeEnd(execPipe[1]);

    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (start == Start::stoppedAtExec && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        execv(path.constData(), argv.data());
        const char failed = 1;
        (void)!write(writeEnd.get(), &failed, 1);
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return;
    }
    pid_ = pid;
    writeEnd.reset();
    bool started = waitForExec(readEnd.get());
    if (started && start == Start::stoppedAtExec) {
        int status = 0;
        started = waitpid(pid_, &status, 0) == pid_ && WIFSTOPPED(status);
    }
    if (!started) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        kill();
        reap();
    }
}

TestProcess::~TestProcess() {
    kill();
    reap();
}

void TestProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

void TestProcess::reap() {
    if (pid_ > 0) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

} // namespace pilvo
