#pragma once
// Checks of contracts and of derived state that cost too much for the builds that are timed: made in a build
// with ORLIX_CHECK_INVARIANTS (the sanitizer preset defines it), and compiled away in the others. A broken one
// names itself and its place on standard error and aborts.

// Names the condition and its place on standard error, and aborts.
[[noreturn]] void contractBroken(const char* what, const char* file, int line);

#ifdef ORLIX_CHECK_INVARIANTS
constexpr bool checkingInvariants = true;
#define ORLIX_EXPECT(condition) ((condition) ? static_cast<void>(0) : contractBroken(#condition, __FILE__, __LINE__))
#else
constexpr bool checkingInvariants = false;
#define ORLIX_EXPECT(condition) static_cast<void>(0)
#endif
