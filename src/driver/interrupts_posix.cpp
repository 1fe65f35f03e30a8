#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "driver/interrupts.h"
#include "io/file_io.h"

namespace sc {

void handleInterrupts() {
  // The signals are blocked in every thread and taken by one thread of their own, which may
  // then wait for a commit and remove files, neither of which a signal handler could do. Every
  // signal that would end the program and can be caught is among them, besides SIGPIPE, which
  // is ignored: a write to a pipe whose reader has gone fails, and the program ends quietly.
  static sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGIO}) {
    sigaddset(&interrupts, sig);
  }
#ifdef SIGPWR
  sigaddset(&interrupts, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&interrupts, SIGSTKFLT);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&interrupts, sig);
  ::signal(SIGPIPE, SIG_IGN);
  if (pthread_sigmask(SIG_BLOCK, &interrupts, nullptr) != 0) return;
  std::thread([] {
    int sig = 0;
    while (sigwait(&interrupts, &sig) != 0) {
    }
    for (const std::string& left : cleanup::removeAllAndHold()) {
      std::string line = "scenario-compactor: " + left + "; it is left behind\n";
      [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    }
    _exit(128 + sig);
  }).detach();
}

}  // namespace sc
