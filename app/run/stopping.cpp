#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "commands.h"
#include "text/textfile.h"

namespace {

volatile std::sig_atomic_t noted = 0;

std::string& currentActivity() {
    static std::string text = "starting";
    return text;
}

extern "C" void noteStopSignal(int signal) {
    if (noted != 0) {
        // The second signal: at once, leaving no temporary file behind.
        removeTemporaryFileNow();
        ::_exit(128 + signal);
    }
    noted = signal;
}

}  // namespace

void deferStopSignals() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return noted; }

void setActivity(std::string activity) { currentActivity() = std::move(activity); }

const std::string& activity() { return currentActivity(); }

void guardStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        // A folder opened for reading: no write goes through it, nor through /dev/stdout opened on it.
        const int guard = ::open("/", O_RDONLY | O_DIRECTORY);
        if (guard >= 0 && guard != fd) {
            ::dup2(guard, fd);
            ::close(guard);
        }
    }
}
