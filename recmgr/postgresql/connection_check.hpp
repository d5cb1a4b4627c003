// Whether a root's connection string may be kept in its settings: it must be one libpq reads,
// and it must not hold a password.
//
// The string is read by libpq's own parser, in both of its forms (key=value pairs and a
// postgresql:// URI, percent-encoding included), so a password is found wherever libpq would
// take it from: `password=`, a URI's `user:password@`, or `?pass%77ord=`. A password file
// (`passfile=`) is the way to name a password, and is kept.
#ifndef CAMBIO_RECMGR_POSTGRESQL_CONNECTION_CHECK_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_CONNECTION_CHECK_HPP_

#include <string>

namespace cambio::recmgr::postgresql {

// What is wrong with a connection string, "" when nothing. A string libpq cannot read is
// refused with libpq's words, but for what they quote of the string (it may be a password): a
// keyword as written is kept, anything else is left out.
std::string connection_string_problem(const std::string& connection);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_CONNECTION_CHECK_HPP_
