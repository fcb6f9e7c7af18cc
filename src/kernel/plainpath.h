#pragma once
// The plain path: one switch under which the kernel runs, in place of each of its optimisations, the plain
// statement of the rule that optimisation must equal (the table of optimisations in docs/architecture.md
// names, for each, what the switch does). Both paths write the same files, byte for byte; the plain one is
// slower. A run that differs between the two has found a fault in an optimisation, and the switch lets a
// user or a test tell the fast code from the rule it follows.
//
// The path is chosen before a run: it is on at start in a build with the CMake option ORLIX_PLAIN_PATH, and
// `orlix-run --plain` turns it on. Switching it between cycles of a run gives the same results too, since
// every shortcut checks what it derived before it uses it.

extern bool plainPath;

// Turns the plain path on or off, with the perception it runs (TPlainPerception, plainperception.h), and
// has the environment take its cache anew at the next request.
void setPlainPath(bool on);

// The plain path on or off for the life of the object, as it was before afterwards.
class TPlainPathScope {
public:
    explicit TPlainPathScope(bool on) : before(plainPath) { setPlainPath(on); }
    ~TPlainPathScope() { setPlainPath(before); }
    TPlainPathScope(const TPlainPathScope&) = delete;
    TPlainPathScope& operator=(const TPlainPathScope&) = delete;

private:
    bool before;
};
