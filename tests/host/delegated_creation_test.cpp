// Keplr776: the reference host takes no file creation over; it answers "01" and changes nothing
// else, so the module's creator makes the file itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "records/common_area.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

// The pointers are untyped, so the compiler cannot catch swapped arguments or a wrong width; the
// caller keeps the order and the sizes.
extern "C" int KEPLR776(void* common, void* requester, void* routine_name, void* file_path,
                        void* record_length, void* page_size, void* result);

namespace {

namespace ca = cambio::records::common_area;

TEST(DelegatedCreationTest, AnswersNotTakenHereAndCreatesNothing) {
  cambio::testing::TempRoot root;
  cambio::testing::CommonAreaBuffer common;
  // Set before the snapshot, so the comparison below also shows that the flag itself is left as it
  // was.
  cambio::fields::write(common.record(), ca::create_delegate_flag, "S");
  const std::string area_before(common.data(), ca::kLength);
  std::string requester = "ZUVOA01 ", routine = "ZUVOA01 ";
  std::string path = "C:\\CAMBIO\\DATA\\ZUVOA01.DAT";
  // The 26 characters of the path are padded with 18 spaces to a fixed field of 44.
  path.resize(44, ' ');
  const std::string path_before = path;
  std::int16_t record_length = 461, page_size = 1024;
  // Starts as "00", so the "01" expected below can only come from the call. There is no
  // terminator, hence the explicit length of 2 when it is compared.
  char result[2] = {'0', '0'};
  KEPLR776(common.data(), requester.data(), routine.data(), path.data(), &record_length, &page_size,
           result);
  EXPECT_EQ(std::string(result, 2), "01");
  EXPECT_EQ(std::string(common.data(), ca::kLength), area_before);
  EXPECT_EQ(requester, "ZUVOA01 ");
  EXPECT_EQ(routine, "ZUVOA01 ");
  EXPECT_EQ(path, path_before);
  EXPECT_EQ(record_length, 461);
  EXPECT_EQ(page_size, 1024);
  // Lists the top level only; a file made deeper would show through its new folder's name.
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    EXPECT_EQ(entry.path().filename(), "recmgr.toml") << "no file made but the root's settings";
  }
}

}  // namespace
