// A root's storage settings (recmgr.toml): which backend, and the settings that are refused
// with a reason rather than half used.
#include "recmgr/storage_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cambio::recmgr {
namespace {

using Backend = StorageChoice::Backend;

// One settings text and the backend it must give. For an unusable one, problem_part is a piece of
// the reason; it must not be left empty there, because an empty string is found in any text.
struct Case {
  const char* name;
  const char* text;
  Backend backend;
  const char* problem_part;  // for unusable settings
};

TEST(StorageChoiceTest, SettingsChooseABackendOrSayWhyTheyCannotBeUsed) {
  // The texts are C++ literals, so a doubled escape reaches the parser as a TOML escape. The row
  // with 'schem' also lacks a schema, yet the reason must name the misspelled setting. The
  // password rows have a usable schema, which leaves the connection as the thing refused.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StorageChoice choice = parse_storage_choice(c.text, "recmgr.toml");
    EXPECT_EQ(choice.backend, c.backend) << choice.problem;
    if (c.backend == Backend::unusable) {
      // A fragment is compared, so the wording around it may change without breaking the test.
      EXPECT_NE(choice.problem.find(c.problem_part), std::string::npos) << choice.problem;
      // The two password rows carry this word in their connection, as a keyword value and inside a
      // URI. For the other unusable rows the check holds trivially.
      EXPECT_EQ(choice.problem.find("secret"), std::string::npos) << "a password is never repeated";
    }
  }
}

}  // namespace
}  // namespace cambio::recmgr
