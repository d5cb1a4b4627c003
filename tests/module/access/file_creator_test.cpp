// ZUVOR01: the Create it issues for each access module, what it answers, and the delegation.
#include "module/access/file_creator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/frame/usage_trace.hpp"
#include "records/common_area.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/host_double.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::u16;

namespace ca = cambio::records::common_area;
namespace trace = cambio::fx::usage_trace;

// A file specification as the record manager's layout has it, from (position, length, flags)
// segments; unset bytes hold `unset`.
std::string expected_spec(std::uint16_t record_length, std::uint16_t page_size, int keys,
                          const std::vector<std::vector<std::uint16_t>>& segments, char unset) {
  // The header takes 16 bytes: three values at offsets 0, 2 and 4, four unset bytes at 6, the
  // value 32 at 10 and four more unset bytes at 12. Tests that mask part of a specification rely
  // on these offsets.
  std::string out = u16(record_length) + u16(page_size) + u16(static_cast<std::uint16_t>(keys)) +
                    std::string(4, unset) + u16(32) + std::string(4, unset);
  // A segment is three two-byte values and ten unset bytes, again 16 in all, so a specification
  // with n segments measures 16 + 16 * n bytes: 32 for one segment, 224 for thirteen.
  for (const auto& s : segments) out += u16(s[0]) + u16(s[1]) + u16(s[2]) + std::string(10, unset);
  return out;
}

// Runs ZUVOR01 against doubles of the host routines it calls, then looks at the two-character
// answer and at the arguments each double recorded. RECMGR has no double here: a test that wants
// to see or refuse the Create installs one, and a test that does not gets the real record manager
// working under the temporary root.
class FileCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is set through a free function and not through a member, so it has to be cleared
    // by hand in TearDown or the fixed time would reach later tests.
    rt_set_clock("2026122210000000");
    // The numbers give the width of each argument in call order, which is why a recorded routine
    // name compares as eight bytes and a binary status as two.
    host_.fake("Keplr974", {0, trace::kLength});
    host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3});
    host_.fake("KEPLR31", {0, 8, 2, 2});
  }
  void TearDown() override { rt_clear_clock(); }

  std::string create(const std::string& routine, const std::string& path, std::int16_t length,
                     std::int16_t page = 1024) {
    std::string requester = "ZUVOA01 ", name = routine, file = path, result = "??";
    // No length travels with these two pointers, so the name must fill 8 bytes and the path 44
    // before the call.
    name.resize(8, ' ');
    file.resize(44, ' ');
    ZUVOR01(common_.data(), requester.data(), name.data(), file.data(), &length, &page,
            result.data());
    return result;
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
};

// Taking a segment flagged 3 as the last of its key, the list below splits into groups of 1, 2, 3,
// 3 and 4 segments: five keys and thirteen segments. Order matters, since the whole image is
// compared byte for byte.
TEST_F(FileCreatorTest, OperationsFileGetsFiveKeysOfThirteenSegments) {
  // The explicit length 2 is needed: a string built from the bare literal would end at its first
  // zero byte and be empty, leaving the status without its two bytes.
  host_.fake("RECMGR", {2, 2, 128, 224, 2, 44, 2, 2, 2},
             cambio::testing::set_argument(1, std::string("\0\0", 2)));
  EXPECT_EQ(create("ZUVOA02 ", "C:\\DATA\\ZUVOA02.DAT", 149), "00");
  const auto calls = host_.calls("RECMGR");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments[0], u16(RECMGR_OP_CREATE));
  EXPECT_EQ(calls[0].arguments[3], expected_spec(149, 1024, 5,
                                                 {{1, 21, 3},
                                                  {1, 4, 19},
                                                  {47, 12, 3},
                                                  {1, 4, 19},
                                                  {47, 12, 19},
                                                  {5, 17, 3},
                                                  {1, 4, 19},
                                                  {59, 30, 19},
                                                  {5, 17, 3},
                                                  {1, 4, 19},
                                                  {13, 3, 19},
                                                  {5, 8, 19},
                                                  {123, 6, 3}},
                                                 '0'));
  // The length passed with the specification covers header and segments: 16 + 13 * 16 = 224.
  EXPECT_EQ(calls[0].arguments[4], u16(224));
  // The path has 19 characters, and 25 spaces bring it to the 44 of the field.
  EXPECT_EQ(calls[0].arguments[5], "C:\\DATA\\ZUVOA02.DAT" + std::string(25, ' '));
  EXPECT_EQ(calls[0].arguments[6], u16(0));
}

// The four routines differ in the length of their single key, which starts at position 1 with flag
// 2. Unset bytes are expected as spaces here, unlike the character zeros of the operations file.
TEST_F(FileCreatorTest, OneKeyFilesGetTheirUniqueKey) {
  const struct {
    const char* routine;
    std::uint16_t key_length;
  } kCases[] = {{"ZUVOA01 ", 15}, {"ZUVOA04 ", 7}, {"ZUVOA07 ", 7}, {"ZUVOA13 ", 7}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.routine);
    // The third width drops to 32 because a one-segment specification is 16 + 16 bytes long.
    // Clearing the events afterwards lets each case expect exactly one Create.
    host_.fake("RECMGR", {2, 2, 128, 32, 2, 44, 2, 2, 2});
    host_.clear_events();
    EXPECT_EQ(create(c.routine, "C:\\DATA\\F.DAT", 267), "00");
    ASSERT_EQ(host_.call_count("RECMGR"), 1u);
    EXPECT_EQ(host_.calls("RECMGR")[0].arguments[3],
              expected_spec(267, 1024, 1, {{1, c.key_length, 2}}, ' '));
    EXPECT_EQ(host_.calls("RECMGR")[0].arguments[4], u16(32));
  }
}

// The name is judged before any file work, so an unknown one leads neither to a Create nor to an
// error report.
TEST_F(FileCreatorTest, UnknownRoutineAnswers08AndCreatesNothing) {
  host_.fake("RECMGR", {2, 2, 128, 32, 2, 44, 2, 2, 2});
  EXPECT_EQ(create("ZUVOA03 ", "C:\\DATA\\F.DAT", 267), "08");
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  EXPECT_EQ(host_.call_count("Tobra04"), 1u) << "the usage trace is still made";
}

// The status the RECMGR double puts in argument 1 must come back as argument 3 of KEPLR31, next to
// the Create operation and the name of the routine the file was meant for, not the requester's.
TEST_F(FileCreatorTest, RefusedCreateAnswers09AfterOneReport) {
  host_.fake("RECMGR", {2, 2, 128, 32, 2, 44, 2, 2, 2},
             cambio::testing::set_argument(1, u16(RECMGR_STATUS_INVALID_FILE_NAME)));
  EXPECT_EQ(create("ZUVOA07 ", "C:\\..\\F.DAT", 267), "09");
  const auto reports = host_.calls("KEPLR31");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].arguments[1], "ZUVOA07 ");
  EXPECT_EQ(reports[0].arguments[2], u16(RECMGR_OP_CREATE));
  EXPECT_EQ(reports[0].arguments[3], u16(RECMGR_STATUS_INVALID_FILE_NAME));
}

TEST_F(FileCreatorTest, DelegatedCreationThatTheHostCompletesMakesNoTrace) {
  // The flag S makes the creator ask Keplr776 first; the double answers in argument 6, the result
  // field.
  cambio::fields::write(common_.record(), ca::create_delegate_flag, "S");
  host_.fake("Keplr776", {0, 8, 8, 44, 2, 2, 2}, cambio::testing::set_argument(6, "00"));
  host_.fake("RECMGR", {2, 2, 128, 32, 2, 44, 2, 2, 2});
  EXPECT_EQ(create("ZUVOA07 ", "C:\\DATA\\F.DAT", 267), "00");
  ASSERT_EQ(host_.call_count("Keplr776"), 1u);
  EXPECT_EQ(host_.calls("Keplr776")[0].arguments[1], "ZUVOA01 ");
  EXPECT_EQ(host_.calls("Keplr776")[0].arguments[2], "ZUVOA07 ");
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
  EXPECT_EQ(host_.call_count("Keplr974"), 0u);
  EXPECT_EQ(host_.call_count("Tobra04"), 0u);

  // A host that declines (any other result) leaves the creation to the creator.
  host_.fake("Keplr776", {0, 8, 8, 44, 2, 2, 2}, cambio::testing::set_argument(6, "99"));
  // Events are not cleared between the two creations, so the count of 1 below also confirms that
  // the first one made no Create.
  EXPECT_EQ(create("ZUVOA07 ", "C:\\DATA\\F.DAT", 267), "00");
  EXPECT_EQ(host_.call_count("RECMGR"), 1u);
}

TEST_F(FileCreatorTest, CreatesARealFileTheRecordManagerOpens) {
  EXPECT_EQ(create("ZUVOA07 ", "C:\\DATA\\ZUVOA07.DAT", 267, 512), "00");
  // The drive letter becomes a directory below the temporary root, so C:\DATA turns into C/DATA.
  EXPECT_TRUE(std::filesystem::exists(root_.path() / "C/DATA/ZUVOA07.DAT"));
  // Its specification as the record manager keeps it.
  std::int16_t op = RECMGR_OP_OPEN, status = -1, key = 0;
  std::uint16_t length = 0;
  char block[128] = {};
  char data[512];
  std::string path = "C:\\DATA\\ZUVOA07.DAT";
  path.resize(44, ' ');
  // Open fills the position block, and the Stat that follows must be given the same block to reach
  // the open file.
  RECMGR(&op, &status, block, data, &length, path.data(), &key, nullptr, nullptr);
  ASSERT_EQ(status, 0);
  op = RECMGR_OP_STAT;
  // The length goes in as the room in the buffer and comes back as the size of the image, which
  // then bounds the string made from it. Left at 0 from the Open, it would offer Stat no room.
  length = sizeof data;
  RECMGR(&op, &status, block, data, &length, path.data(), &key, nullptr, nullptr);
  ASSERT_EQ(status, 0);
  std::string stat(data, length);
  stat.replace(6, 4, std::string(4, ' '));  // the record count
  // Bytes 6 to 9 are blanked on both sides, since the count the record manager keeps there is no
  // part of what was asked for. The rest must match, with binary zeros in the unset bytes.
  EXPECT_EQ(stat, expected_spec(267, 512, 1, {{1, 7, 2}}, '\0')
                      .replace(6, 4, "    ")
                      .replace(12, 4, std::string(4, '\0')));
}

}  // namespace
