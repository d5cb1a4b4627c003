// Fendralock, the printer routine: every document from its first "01" to its "98" becomes one
// spool file in HOST\SPOOL\ with its lines in order; the error flag says whether each line was
// written; the request comes back with the spool file's sequence and path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "cambio/runtime.h"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" int FENDRALOCK(void* common, void* print_request);

namespace {

constexpr std::size_t kErrorFlag = 2122;

// A print request as the module fills it.
std::string request(const std::string& function, const std::string& document,
                    const std::string& line = "") {
  std::string r(748, ' ');
  r.replace(0, 14, "COMPRA DIVISAS");
  r.replace(200, line.size(), line);
  r.replace(500, 2, function);
  r.replace(502, 4, document);
  r.replace(506, 4, "0000");
  r.replace(510, 2, "P1");
  r.replace(662, 2, "00");
  r.replace(664, 2, "\x01\x02");  // not set by the caller
  r.replace(666, 2, "07");
  return r;
}

// The request as the routine leaves it after a line of the spool file `sequence` at `path`.
std::string left(std::string r, const std::string& sequence, const std::string& path) {
  r.replace(506, 6, sequence);
  r.replace(666, 2, "07");
  r.replace(668, 80, path + std::string(80 - path.size(), ' '));
  return r;
}

class FendralockTest : public ::testing::Test {
 protected:
  FendralockTest() {
    rt_set_clock("2026122210300000");
    common_.data()[kErrorFlag] = '0';
    set_common(11, "CAJA0001");
    set_common(24, "0101");
    set_common(98, "20261222");
    set_common(165, "00000042");
  }
  ~FendralockTest() override {
    rt_cancel("Fendralock");
    rt_clear_clock();
  }

  void set_common(std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), common_.data() + offset);
  }

  // One call; the error flag is set to '?' first, so that the answer shows what was left.
  std::string print(std::string& r) {
    common_.data()[kErrorFlag] = '?';
    FENDRALOCK(common_.data(), r.data());
    return std::string(1, common_.data()[kErrorFlag]);
  }

  std::set<std::string> spool_folder() const {
    std::set<std::string> names;
    if (!std::filesystem::is_directory(root_.path() / "HOST" / "SPOOL")) return names;
    for (const auto& item : std::filesystem::directory_iterator(root_.path() / "HOST" / "SPOOL")) {
      names.insert(item.path().filename().string());
    }
    return names;
  }

  std::string spool(const std::string& name) const { return root_.read("HOST/SPOOL/" + name); }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(FendralockTest, TwoDocumentsBecomeTwoSpoolFilesWithTheirLinesInOrder) {
  const std::string first = "CAJA0001-20261222-10300000-0138-000001.TXT";
  const std::string second = "CAJA0001-20261222-10300000-0038-000002.TXT";
  const std::string lines[] = {"  COMPRA DE DIVISAS      ", "", "\xDA\xC4\xC4\xBF NI\xA5O",
                               "ONE\nLINE\r"};
  for (const std::string& line : lines) {
    std::string r = request("01", "0138", line);
    const std::string sent = r;
    EXPECT_EQ(print(r), "0") << "the line was written";
    EXPECT_EQ(r, left(sent, "000001", "HOST\\SPOOL\\" + first));
  }
  std::string end = request("98", "0138");
  const std::string end_sent = end;
  EXPECT_EQ(print(end), "0") << "every line of the document was written";
  EXPECT_EQ(end, left(end_sent, "000001", "HOST\\SPOOL\\" + first));

  for (const char* line : {"NARROW 1", "NARROW 2"}) {
    std::string r = request("01", "0038", line);
    EXPECT_EQ(print(r), "0");
    EXPECT_EQ(r.substr(506, 6), "000002");
  }
  end = request("98", "0038");
  EXPECT_EQ(print(end), "0");

  EXPECT_EQ(spool_folder(), (std::set<std::string>{first, second, "SEQUENCE"}));
  EXPECT_EQ(spool(first), "  COMPRA DE DIVISAS\n\n\xDA\xC4\xC4\xBF NI\xA5O\nONE LINE\n")
      << "trailing spaces dropped, the bytes as they came, one text line per line";
  EXPECT_EQ(spool(second), "NARROW 1\nNARROW 2\n");
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG"), "");
}

TEST_F(FendralockTest, ASpoolFolderThatCannotBeMadeLosesTheDocumentAndSaysWhy) {
  std::filesystem::create_directories(root_.path() / "HOST");
  std::ofstream(root_.path() / "HOST" / "SPOOL") << "a file where the folder goes";
  for (const char* line : {"LINE 1", "LINE 2"}) {
    std::string r = request("01", "0138", line);
    const std::string sent = r;
    EXPECT_EQ(print(r), "1") << "the line was not written";
    EXPECT_EQ(r, left(sent, "000000", "")) << "no spool file";
  }
  std::string end = request("98", "0138");
  EXPECT_EQ(print(end), "1") << "the document is not whole";
  const std::string log = root_.read("HOST/ERRORS.LOG");
  EXPECT_EQ(log.rfind("20261222 10300000 user=00000042 branch=0101 routine=Fendralock the "
                      "document is not printed: the spool folder HOST\\SPOOL\\ cannot be made",
                      0),
            0u)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "once per document: " << log;

  std::filesystem::remove(root_.path() / "HOST" / "SPOOL");
  std::string r = request("01", "0138", "AGAIN");
  EXPECT_EQ(print(r), "0") << "the next document is printed";
  end = request("98", "0138");
  EXPECT_EQ(print(end), "0");
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000001.TXT"), "AGAIN\n");
}

TEST_F(FendralockTest, AnEndWithoutADocumentDoesNothing) {
  std::string end = request("98", "0138");
  const std::string sent = end;
  common_.data()[kErrorFlag] = '?';
  FENDRALOCK(common_.data(), end.data());
  EXPECT_EQ(end, sent);
  EXPECT_EQ(common_.data()[kErrorFlag], '?');
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "HOST")) << "nothing is made";

  std::string r = request("01", "0138", "ONE");
  print(r);
  print(end);
  std::string again = request("98", "0138");
  const std::string again_sent = again;
  common_.data()[kErrorFlag] = '?';
  FENDRALOCK(common_.data(), again.data());
  EXPECT_EQ(again, again_sent) << "a second end finds no document";
  EXPECT_EQ(common_.data()[kErrorFlag], '?');
}

TEST_F(FendralockTest, AnUnknownFunctionIsRefusedAndTheOpenDocumentGoesOn) {
  std::string r = request("01", "0138", "FIRST");
  EXPECT_EQ(print(r), "0");
  std::string unknown = request("05", "0138", "NOT PRINTED");
  const std::string sent = unknown;
  EXPECT_EQ(print(unknown), "1");
  EXPECT_EQ(unknown, sent) << "the request is left as it was";
  EXPECT_NE(root_.read("HOST/ERRORS.LOG")
                .find("routine=Fendralock the print function '05' is neither 01 nor 98"),
            std::string::npos)
      << root_.read("HOST/ERRORS.LOG");
  r = request("01", "0138", "SECOND");
  EXPECT_EQ(print(r), "0");
  std::string end = request("98", "0138");
  EXPECT_EQ(print(end), "0");
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000001.TXT"), "FIRST\nSECOND\n");
}

TEST_F(FendralockTest, ACancelClosesTheDocumentAndTheNextLineBeginsANewOne) {
  std::string r = request("01", "0138", "BROKEN OFF");
  print(r);
  rt_cancel("Fendralock");
  r = request("01", "0138", "NEW");
  EXPECT_EQ(print(r), "0");
  EXPECT_EQ(r.substr(506, 6), "000002");
  std::string end = request("98", "0138");
  print(end);
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000001.TXT"), "BROKEN OFF\n")
      << "a document broken off keeps its lines";
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000002.TXT"), "NEW\n");
}

TEST_F(FendralockTest, TheNameIsMadeOfPlainCharactersWhateverTheFieldsHold) {
  set_common(11, "../A\\b c");
  set_common(98, "        ");
  std::string r = request("01", std::string("0\x01/.", 4), "LINE");
  EXPECT_EQ(print(r), "0");
  const std::string name = "___A_B_C-_-10300000-0___-000001.TXT";
  EXPECT_EQ(r.substr(668, 80), "HOST\\SPOOL\\" + name + std::string(80 - 11 - name.size(), ' '));
  std::string end = request("98", "0138");
  print(end);
  EXPECT_EQ(spool_folder(), (std::set<std::string>{name, "SEQUENCE"}));
  std::set<std::string> everything;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root_.path())) {
    // The root's storage settings are the test run's.
    if (item.path().filename() == "recmgr.toml") continue;
    everything.insert(std::filesystem::relative(item.path(), root_.path()).string());
  }
  EXPECT_EQ(everything, (std::set<std::string>{"HOST", "HOST/SPOOL", "HOST/SPOOL/SEQUENCE",
                                               "HOST/SPOOL/" + name}));
}

}  // namespace
