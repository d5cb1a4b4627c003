// A root's storage settings (recmgr.toml): which backend, and the settings that are refused
// with a reason rather than half used.
#include "recmgr/storage_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cambio::recmgr {
namespace {

using Backend = StorageChoice::Backend;

// Rows are filled by position, so the order of these fields must match the braces in the table
// below. A field added in the middle would shift the values of every row.
struct Case {
  const char* name;
  // The whole settings text, held in memory. It is unescaped twice, first by C++ and then by TOML:
  // a\\\" in the source reaches the parser as a\" and stands for a" in the schema name.
  const char* text;
  // The default is lmdb, expected when the text is empty or has no storage table. A refusal is a
  // backend value too, unusable, with its reason in problem.
  Backend backend;
  const char* problem_part;  // for unusable settings
};

// Table-driven: each row's text is parsed on its own and compared with the backend it should give,
// and a refused row also with part of its reason.
TEST(StorageChoiceTest, SettingsChooseABackendOrSayWhyTheyCannotBeUsed) {
  // The percent-encoded rows differ by one letter's case. pass%77ord decodes to password and is
  // refused as one, while %70%41ssword decodes to pAssword, which is no libpq keyword, so the
  // string itself is refused.
  const std::vector<Case> cases = {
      {"empty file", "", Backend::lmdb, ""},
      {"no storage table", "[other]\nx = 1\n", Backend::lmdb, ""},
      {"lmdb named", "[storage]\nbackend = \"lmdb\"\n", Backend::lmdb, ""},
      {"server", "[storage]\nbackend = \"postgresql\"\nschema = \"branch_0042\"\n",
       Backend::postgresql, ""},
      {"server with a connection",
       "[storage]\nbackend = \"postgresql\"\nconnection = \"service=cambio\"\nschema = \"b1\"\n",
       Backend::postgresql, ""},
      {"not toml", "[storage\n", Backend::unusable, "recmgr.toml line 1"},
      {"unknown backend", "[storage]\nbackend = \"oracle\"\n", Backend::unusable, "'oracle'"},
      {"unknown setting", "[storage]\nbackend = \"postgresql\"\nschem = \"b\"\n", Backend::unusable,
       "no setting 'schem'"},
      {"a number for a string", "[storage]\nbackend = 1\n", Backend::unusable, "must be a string"},
      {"no schema", "[storage]\nbackend = \"postgresql\"\n", Backend::unusable, "schema ''"},
      {"schema that would need quoting",
       "[storage]\nbackend = \"postgresql\"\nschema = \"a\\\"; DROP SCHEMA x; --\"\n",
       Backend::unusable, "must be 1 to 63"},
      {"upper-case schema", "[storage]\nbackend = \"postgresql\"\nschema = \"Branch\"\n",
       Backend::unusable, "must be 1 to 63"},
      {"system schema", "[storage]\nbackend = \"postgresql\"\nschema = \"pg_catalog\"\n",
       Backend::unusable, "not pg_"},
      {"password in the connection",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = \"host=h "
       "password=secret\"\n",
       Backend::unusable, "password file"},
      {"password in a URI",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"postgresql://teller:secret@db/cambio\"\n",
       Backend::unusable, "password file"},
      // libpq reads the string, as it will when it connects: a password found wherever it would
      // take one from, percent-encoded or empty, and only that.
      {"password percent-encoded in a URI's query",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"postgresql://branch_a@db/cambio?pass%77ord=secret\"\n",
       Backend::unusable, "password file"},
      {"password of upper-case letters percent-encoded",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"postgresql://db/cambio?%70%41ssword=secret\"\n",
       Backend::unusable, "not a connection string"},
      {"empty password",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"host=db password=\"\n",
       Backend::unusable, "password file"},
      {"password quoted among other settings",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"dbname=cambio   password = 'sec ret' sslmode=verify-full\"\n",
       Backend::unusable, "password file"},
      {"a password file",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"host=db passfile=/etc/cambio/pgpass sslmode=verify-full\"\n",
       Backend::postgresql, ""},
      {"a word that only looks like one",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\n"
       "connection = \"host=db dbname=password user=passwords\"\n",
       Backend::postgresql, ""},
      // What libpq quotes of a string it cannot read may be a password: only keywords stay.
      {"a URI libpq cannot read",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"postgresql://teller:sec%zzret@db/cambio\"\n",
       Backend::unusable,
       "connection is not a connection string libpq can read: invalid "
       "percent-encoded token: \"...\""},
      {"a word without a value",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"host=db user=teller secret\"\n",
       Backend::unusable, "missing \"=\" after \"...\""},
      {"an unknown keyword",
       "[storage]\nbackend = \"postgresql\"\nschema = \"b\"\nconnection = "
       "\"hots=db\"\n",
       Backend::unusable, "invalid connection option \"hots\""},
  };
  for (const Case& c : cases) {
    // The EXPECT checks below let the loop go on after a failure, so the trace is what tells which
    // row failed.
    SCOPED_TRACE(c.name);
    const StorageChoice choice = parse_storage_choice(c.text, "recmgr.toml");
    EXPECT_EQ(choice.backend, c.backend) << choice.problem;
    if (c.backend == Backend::unusable) {
      // Only a part is compared, so the words around it may change. A refused row needs a part
      // that isn't empty, as an empty one is found in any text.
      EXPECT_NE(choice.problem.find(c.problem_part), std::string::npos) << choice.problem;
      // This finds only the unbroken word, so a new row's password must contain secret to be
      // covered. For sec%zzret the row's own problem_part does the work, expecting "..." where the
      // token stood.
      EXPECT_EQ(choice.problem.find("secret"), std::string::npos) << "a password is never repeated";
    }
  }
}

}  // namespace
}  // namespace cambio::recmgr
