// Ctrl-C (SIGINT) and SIGTERM while a command writes more than one thing. The program, not a
// library, takes the two signals: their handler only notes that one came, and the long loops of
// such a command (a backup's files, a restore's, a report's pages) look at the note between two
// steps, then clean up what they had begun, or finish a step that cannot be left half done, and
// the command ends with 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM). A command
// that writes one thing, or only reads, keeps the signals' default: it ends at once.
#ifndef CAMBIO_APPS_CAMBIO_INTERRUPTION_HPP_
#define CAMBIO_APPS_CAMBIO_INTERRUPTION_HPP_

#include <stdexcept>
#include <string>

namespace cambio::app {

// Takes SIGINT and SIGTERM for the rest of the run.
void take_interruptions();

// Whether one of them came since take_interruptions().
bool interrupted();

// The name of the signal that came ("Ctrl-C (SIGINT)", "SIGTERM"), for a message.
std::string interruption_name();

// The exit code of a command stopped by it: 128 + the signal's number.
int interrupted_exit_code();

// Thrown between two steps once a signal came; what() says which, in words.
class Interrupted : public std::runtime_error {
 public:
  Interrupted();
};

// Throws Interrupted when a signal came.
void stop_if_interrupted();

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_INTERRUPTION_HPP_
