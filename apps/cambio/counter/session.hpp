// The common area of a counter session, as the cambio host hands it to the module: the host's
// record passed first to every routine. It starts as spaces with the session's fields set:
// station, branch, business date (today, by the run-time's clock), user, run mode "1" (normal
// work), and the switches the host decides (no delegated creation, no text copy).
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_SESSION_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_SESSION_HPP_

#include <string>
#include <string_view>
#include <vector>

namespace cambio::app {

struct SessionSettings {
  std::string station = "CAJA0001";
  std::string branch = "0001";
  std::string user_code = "00000101";
  std::string audit_code = "00000001";
  std::string audit_id = "CAJA0001";
  std::string institution_name = "BANCO DE DEMOSTRACION";
  std::string institution_ruc = "20000000000";
  std::string local_currency_symbol = "S/.";
  std::string local_currency_name = "SOLES";
  std::string posting_context = "BANCO DE DEMOSTRACION                       AGENCIA CENTRAL";
};

struct BranchConfig;
struct CounterConfig;

// The session of one counter of a configured branch.
SessionSettings session_settings(const BranchConfig& branch, const CounterConfig& counter);

class Session {
 public:
  explicit Session(const SessionSettings& settings = {});

  void* common() { return area_.data(); }
  std::string_view field(std::size_t offset, std::size_t width) const {
    return {area_.data() + offset, width};
  }

 private:
  std::vector<char> area_;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_SESSION_HPP_
