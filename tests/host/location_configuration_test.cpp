// The configuration of the file-location table: the entries a text gives, and the line a bad
// text is refused at, with what is wrong with it.
#include "host/locations/location_configuration.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_root.hpp"

namespace {

namespace fl = cambio::host::file_location;

// The entries must come back in the order of their lines, with names in upper case: zuvoa01
// becomes ZUVOA01.
TEST(LocationConfigurationTest, EntriesComeFromTheLinesBetweenCommentsAndBlanks) {
  // The text mixes what the parser has to accept: spaces or tabs between fields, LF or CRLF line
  // ends, a comment after the fields, and a last line without a newline. The length 0149 must be
  // read as decimal 149, not as octal.
  const fl::Configuration got = fl::parse_configuration(
      "# where the files live\n"
      "\n"
      "   \t  \n"
      "zuvoa01 461 1024 C:\\CAMBIO\\DATA\\ZUVOA01.DAT\n"
      "HUSKA02\t318\t4096\tC:\\CAMBIO\\QUEUE\\   # a folder\r\n"
      "ZUVOA02 0149 4096 C:\\DATA\\Z2.DAT D:\\COPY\\Z2.DAT\r\n"
      "DEFAULT 0 0 DATA\\");
  ASSERT_TRUE(got.ok()) << got.error;
  const std::vector<fl::Entry> expected = {
      {"ZUVOA01", 461, 1024, "C:\\CAMBIO\\DATA\\ZUVOA01.DAT", ""},
      {"HUSKA02", 318, 4096, "C:\\CAMBIO\\QUEUE\\", ""},
      {"ZUVOA02", 149, 4096, "C:\\DATA\\Z2.DAT", "D:\\COPY\\Z2.DAT"},
      {"DEFAULT", 0, 0, "DATA\\", ""},
  };
  EXPECT_EQ(got.entries, expected);
  EXPECT_TRUE(fl::parse_configuration("# nothing but a comment\n").entries.empty());
}

TEST(LocationConfigurationTest, ABadLineRefusesTheWholeConfigurationAndIsNamed) {
  cambio::testing::TempRoot root;  // locations are checked against the data root
  const std::string k44(40, 'D');
  // In the name with \xC3\x91 the literal is split before the A, which is a hex digit and would
  // otherwise be read as part of the escape.
  const struct {
    std::string line;
    std::string says;
  } kCases[] = {
      {"ZUVOA02 149 4096", "this line has 3 fields"},
      {"ZUVOA02", "this line has 1 field"},
      {"ZUVOA02 149 4096 C:\\A.DAT C:\\B.DAT C:\\C.DAT", "at most 5 fields; this line has 6"},
      {"ZUVOA0212 149 4096 C:\\A.DAT", "the routine name 'ZUVOA0212' is longer than 8"},
      {"ZUV\xC3\x91"
       "A 149 4096 C:\\A.DAT",
       "holds a character that is not plain printable"},
      {"ZUVOA02 14x9 4096 C:\\A.DAT", "the record length '14x9' is not a number from 0 to 9999"},
      {"ZUVOA02 149 10000 C:\\A.DAT", "the page size '10000' is not a number from 0 to 9999"},
      {"ZUVOA02 149 -1 C:\\A.DAT", "the page size '-1' is not a number"},
      {"ZUVOA02 149 4096 C:\\" + k44 + ".DAT", "is longer than 44 characters"},
      {"ZUVOA02 149 4096 C:\\DATA\\..\\..\\ETC\\PASSWD", "is no host path below the data root"},
      {"ZUVOA02 149 4096 /etc/passwd", "the first location '/etc/passwd' is no host path"},
      {"ZUVOA02 149 4096 C:\\A.DAT \\\\SERVER\\X", "the second location '\\\\SERVER\\X' is no"},
      {"zuvoa01 1 1 C:\\B.DAT", "ZUVOA01 has an entry already, on line 1"},
  };
  for (const auto& c : kCases) {
    const fl::Configuration got =
        fl::parse_configuration("ZUVOA01 461 1024 C:\\CAMBIO\\DATA\\ZUVOA01.DAT\n# a comment\n" +
                                c.line + "\n" + "ZUVOA04 267 1024 C:\\CAMBIO\\DATA\\ZUVOA04.DAT\n");
    EXPECT_FALSE(got.ok()) << c.line;
    EXPECT_TRUE(got.entries.empty()) << c.line;
    EXPECT_EQ(got.error.substr(0, 8), "line 3: ") << c.line << ": " << got.error;
    EXPECT_NE(got.error.find(c.says), std::string::npos) << c.line << ": " << got.error;
  }
}

}  // namespace
