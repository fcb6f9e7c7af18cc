#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "commands.h"
#include "text/strutils.h"
#include "text/textfile.h"

namespace {

volatile std::sig_atomic_t noted = 0;
// Set once the run has left its loop: a signal then has nothing left to cut short.
volatile std::sig_atomic_t settled = 0;

std::string& currentActivity() {
    static std::string text = "starting";
    return text;
}

// The activity as the signal handlers may read it: a copy in fixed room, marked whole while it is.
char activityCopy[256] = "starting";
volatile std::sig_atomic_t activityWhole = 1;

void writeText(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// The decimal digits of a number, for a handler (no allocation).
void writeNumber(int64_t number) {
    char digits[24];
    char* at = digits + sizeof digits;
    *--at = '\0';
    const bool negative = number < 0;
    uint64_t rest = negative ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative) *--at = '-';
    writeText(at);
}

extern "C" void noteStopSignal(int signal) {
    if (noted != 0) {
        // The second signal: at once, leaving no temporary file behind.
        removeTemporaryFileNow();
        ::_exit(128 + signal);
    }
    noted = signal;
    if (settled == 0) ::alarm(1);
}

// A second after the first signal, the cycle (or the loading) under way has not ended: the run fails at once.
extern "C" void stopOverdue(int) {
    removeTemporaryFileNow();
    writeText(noted == SIGINT ? "orlix-run: stopped by SIGINT at cycle " : "orlix-run: stopped by SIGTERM at cycle ");
    writeNumber(cycleCount);
    if (activityWhole != 0) {
        writeText(" while ");
        writeText(activityCopy);
    }
    writeText(": a second after the signal the work under way had not ended, so the run failed\n");
    ::_exit(1);
}

}  // namespace

void deferStopSignals() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction overdue {};
    overdue.sa_handler = stopOverdue;
    sigemptyset(&overdue.sa_mask);
    sigaddset(&overdue.sa_mask, SIGINT);
    sigaddset(&overdue.sa_mask, SIGTERM);
    overdue.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &overdue, nullptr);
}

int stopSignal() { return noted; }

void settleStop() {
    settled = 1;
    ::alarm(0);
}

void setActivity(std::string activity) {
    activityWhole = 0;
    const std::size_t length = std::min(activity.size(), sizeof activityCopy - 1);
    std::memcpy(activityCopy, activity.data(), length);
    activityCopy[length] = '\0';
    activityWhole = 1;
    currentActivity() = std::move(activity);
}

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
