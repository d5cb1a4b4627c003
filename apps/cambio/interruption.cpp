#include "apps/cambio/interruption.hpp"

#include <signal.h>

#include <csignal>

namespace cambio::app {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void note_signal(int signal_number) { g_signal = signal_number; }

}  // namespace

void take_interruptions() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  // A read or write under way goes on: the loops look at the note between their steps.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return g_signal != 0; }

std::string interruption_name() {
  return g_signal == SIGINT ? "Ctrl-C (SIGINT)" : g_signal == SIGTERM ? "SIGTERM" : "a signal";
}

int interrupted_exit_code() { return 128 + static_cast<int>(g_signal); }

Interrupted::Interrupted() : std::runtime_error("stopped by " + interruption_name()) {}

void stop_if_interrupted() {
  if (interrupted()) throw Interrupted();
}

}  // namespace cambio::app
