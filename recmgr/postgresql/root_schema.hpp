// The database and schema a data root keeps its files in, readied on each new connection, and
// the checks that keep another branch's role away from them.
//
// A root's database is its branch's own. Record locks and open modes are the session's
// advisory locks, and advisory locks span a database: any role that may connect to it may take
// any key there, and would keep the root's counters from their records. The server keeps the
// keys of two databases apart, and no lock a role can take inside one database is out of reach
// of the others there (a row lock ends with its transaction, where a record lock and an open
// outlive it). So a connection is refused when PUBLIC, or any login role but the connecting role,
// the roles that are members of it and superusers, may connect to the database: no other
// branch's role can then reach its locks, its tables or their statistics.
//
// The schema is looked up, never made blindly. One that is there must belong to the connecting
// role, which then needs only USAGE on it (and its rights on the tables): nothing is made when
// the catalogue is there as well. One that is missing is made, with its catalogue, when the
// role may create schemas in the database; otherwise the refusal says what an administrator
// runs. A refusal answers 2 and says why once on stderr.
#ifndef CAMBIO_RECMGR_POSTGRESQL_ROOT_SCHEMA_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_ROOT_SCHEMA_HPP_

#include "recmgr/postgresql/session.hpp"

namespace cambio::recmgr::postgresql {

// statements: settings of the session to run first, in the same round trip.
Status ready_root_schema(Session& session, const std::string& statements);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_ROOT_SCHEMA_HPP_
