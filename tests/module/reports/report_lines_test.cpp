// Every line image of the position report against an image laid out here from the report's
// column plan, character by character.
#include "module/reports/report_lines.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

namespace lines = cambio::fx::report_lines;
using cambio::fields::Decimal;

// Code page 437 box characters.
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kDash = '\xC4';
constexpr char kBar = '\xB3';
// A tee is named after the side its stem points to: kTeeDown opens a column below a rule, kTeeUp
// ends one that comes from above, and kTeeRight and kTeeLeft tie a rule to a vertical on its left
// or right. Every mark is one byte, so one byte is one print column.
constexpr char kTeeDown = '\xC2';
constexpr char kTeeUp = '\xC1';
constexpr char kTeeRight = '\xC3';
constexpr char kTeeLeft = '\xB4';
constexpr char kCross = '\xC5';

// The parse result is dereferenced without a check, so pass literals that are known to parse.
Decimal d(const char* text) { return *Decimal::parse(text); }

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// An expected image: 181 spaces, then what the column plan names.
class Image {
 public:
  // Overwrites as many characters as `s` has, so the width stays 181 as long as at + s.size() is
  // at most 181. A ten-character date at 171 fills 171 to 180, the last column; one more character
  // would lengthen the image and show up as a width difference.
  Image& text(std::size_t at, std::string_view s) {
    image_.replace(at, s.size(), s);
    return *this;
  }
  // Columns count from 0 and are not checked, so they must stay within 0 to 180.
  Image& box(char c, std::initializer_list<std::size_t> columns) {
    for (std::size_t at : columns) image_[at] = c;
    return *this;
  }
  // `c` in columns from..to, both included.
  Image& run(char c, std::size_t from, std::size_t to) {
    // Both ends are drawn, so run(kDash, 1, 31) gives 31 dashes and leaves 0 and 32 free for the
    // corner and the junction.
    for (std::size_t at = from; at <= to; ++at) image_[at] = c;
    return *this;
  }
  const std::string& str() const { return image_; }

 private:
  // Built with the count-and-character constructor; a braced list would be taken as a list of
  // characters instead.
  std::string image_ = std::string(181, ' ');
};

// Same length and same bytes; a difference names its columns and both bytes in hex.
testing::AssertionResult SameImage(const std::string& actual, const Image& expected) {
  const std::string& want = expected.str();
  // The widths are compared first because the loop below indexes `actual` by the expected length.
  if (actual.size() != want.size()) {
    return testing::AssertionFailure() << "width " << actual.size() << ", expected " << want.size();
  }
  std::string differences;
  for (std::size_t at = 0; at < want.size(); ++at) {
    if (actual[at] == want[at]) continue;
    // Wide enough for one entry: " col 180: C4 not B3;" takes 20 characters and the closing null.
    char buffer[48];
    // The bytes go through unsigned char because plain char may be signed: a box dash would
    // otherwise be sign-extended and print as FFFFFFC4 instead of C4.
    std::snprintf(buffer, sizeof buffer, " col %zu: %02X not %02X;", at,
                  static_cast<unsigned>(static_cast<unsigned char>(actual[at])),
                  static_cast<unsigned>(static_cast<unsigned char>(want[at])));
    differences += buffer;
  }
  if (differences.empty()) return testing::AssertionSuccess();
  // No space is needed after "at", since each collected entry begins with one.
  return testing::AssertionFailure() << "differs at" << differences;
}

// The verticals of the body lines.
Image body_frame() { return Image().box(kBar, {0, 32, 43, 66, 89, 112, 135, 158, 180}); }

// 88 characters: the two 44-character halves of the heading, each with its own end marks.
const std::string kContext = "BANCO DE AHORRO Y CREDITO  AGENCIA CENTRO  <" +
                             std::string("OFICINA 014 - MONEDA EXTRANJERA - CAMBIOS  >");

// The first 44 characters of the context fill columns 0 to 43. The page number is edited into five
// places, 176 to 180, with blanks for leading zeros and a comma for thousands, so 27 becomes three
// blanks and "27" and 1234 becomes "1,234".
TEST(ReportLinesTest, HeadingLine1CarriesTheFirstHalfOfTheContextAndThePage) {
  const struct {
    int page;
    const char* edited;
  } kCases[] = {{1, "    1"}, {1234, "1,234"}, {27, "   27"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.page);
    const Image want = Image()
                           .text(0, "BANCO DE AHORRO Y CREDITO  AGENCIA CENTRO  <")
                           .text(101, "ZUVOT02")
                           .text(162, "PAGINA.-")
                           .text(176, c.edited);
    EXPECT_TRUE(SameImage(lines::heading_line_1(kContext, c.page), want));
  }
}

// The second half starts at character 44 of the context and is printed from column 0. The date
// arrives as year, month, day and is turned round: "20221201" becomes "01/12/2022" in columns 171
// to 180, with the day's leading zero kept.
TEST(ReportLinesTest, HeadingLine2CarriesTheSecondHalfTheTrainingMarkAndTheBusinessDate) {
  const Image normal = Image()
                           .text(0, "OFICINA 014 - MONEDA EXTRANJERA - CAMBIOS  >")
                           .text(163, "FECHA.-")
                           .text(171, "01/12/2022");
  EXPECT_TRUE(SameImage(lines::heading_line_2(kContext, false, "20221201"), normal));

  // Starts from the normal image, so the mark in columns 100 to 111 is the one difference the
  // training flag may make.
  Image training = normal;
  training.text(100, "PRACTICAS   ");
  EXPECT_TRUE(SameImage(lines::heading_line_2(kContext, true, "20221201"), training));
}

// The four digits are split into hour and minute around a colon, so "0905" ends up as "09:05" in
// columns 176 to 180. The leading zero of the hour stays.
TEST(ReportLinesTest, HeadingLine3CarriesTheStartTime) {
  const Image want = Image().text(164, "HORA.-").text(176, "09").text(178, ":").text(179, "05");
  EXPECT_TRUE(SameImage(lines::heading_line_3("0905"), want));
}

// In the titles a leading zero of the day becomes a blank while the month keeps its own:
// "20230305" gives " 5/03/2023". The blank keeps the date ten characters wide, so the words around
// it do not move. This differs from the date in the second heading line, which keeps both zeros.
TEST(ReportLinesTest, TitleLinesShowTitleDates) {
  EXPECT_TRUE(SameImage(lines::date_title_line("20221201"),
                        Image().text(74, "POSICION DE CAMBIO AL").text(97, " 1/12/2022")));
  EXPECT_TRUE(SameImage(lines::date_title_line("20221231"),
                        Image().text(74, "POSICION DE CAMBIO AL").text(97, "31/12/2022")));
  EXPECT_TRUE(SameImage(lines::period_title_line("20230305", "20231130"),
                        Image()
                            .text(67, "POSICION DE CAMBIO DE")
                            .text(89, " 5/03/2023")
                            .text(100, "AL")
                            .text(103, "30/11/2023")));
}

TEST(ReportLinesTest, BoxHeadingLines) {
  // At the top just two columns open, at 32 and 112, which gives three blocks: the client, the
  // conversions and the exchange amounts. The finer columns start further down.
  const Image top = Image()
                        .box(kTopLeft, {0})
                        .run(kDash, 1, 31)
                        .box(kTeeDown, {32})
                        .run(kDash, 33, 111)
                        .box(kTeeDown, {112})
                        .run(kDash, 113, 179)
                        .box(kTopRight, {180});
  EXPECT_TRUE(SameImage(lines::box_top_line(), top));

  // The first block has no rule here, because its heading runs on through the rows below; hence a
  // plain bar at 0 and a tee at 32. Columns 43, 89 and 158 begin at this rule, while 112 comes
  // from above and goes on below, so it is a cross.
  const Image divider = Image()
                            .box(kBar, {0})
                            .box(kTeeRight, {32})
                            .run(kDash, 33, 42)
                            .box(kTeeDown, {43})
                            .run(kDash, 44, 88)
                            .box(kTeeDown, {89})
                            .run(kDash, 90, 111)
                            .box(kCross, {112})
                            .run(kDash, 113, 157)
                            .box(kTeeDown, {158})
                            .run(kDash, 159, 179)
                            .box(kTeeLeft, {180});
  EXPECT_TRUE(SameImage(lines::box_divider_line(), divider));

  // The bars stand where the divider has its tees and its cross, plus the left edge. Columns 66
  // and 135 are still missing, so the two wide titles can run across the places where purchases
  // and sales are split later.
  const Image heading_1 = Image()
                              .box(kBar, {0, 32, 43, 89, 112, 158, 180})
                              .text(10, "C L I E N T E")
                              .text(36, "TIPO")
                              .text(55, "C O N V E R S I O N E S")
                              .text(126, "C  A  M  B  I  O  S");
  EXPECT_TRUE(SameImage(lines::column_heading_line_1(), heading_1));

  // Rule and text share this row. The dashes run from 44 to 88 and from 113 to 157, where 66 and
  // 135 begin and split purchases from sales; the other columns stay open, so "TIPO", "DE" and
  // "CAMBIO" read downwards over three rows.
  const Image heading_2 = Image()
                              .box(kBar, {0, 32})
                              .box(kTeeRight, {43})
                              .run(kDash, 44, 65)
                              .box(kTeeDown, {66})
                              .run(kDash, 67, 88)
                              .box(kTeeLeft, {89})
                              .box(kTeeRight, {112})
                              .run(kDash, 113, 134)
                              .box(kTeeDown, {135})
                              .run(kDash, 136, 157)
                              .box(kTeeLeft, {158})
                              .box(kBar, {180})
                              .text(37, "DE")
                              .text(97, "S A L D O")
                              .text(166, "S A L D O");
  EXPECT_TRUE(SameImage(lines::column_heading_line_2(), heading_2));

  // From this row on the verticals are those of the body lines. The texts do not overlap, so the
  // order of the calls has no effect.
  const Image heading_3 = body_frame()
                              .text(35, "CAMBIO")
                              .text(49, "C O M P R A S")
                              .text(118, "C O M P R A S")
                              .text(73, "V E N T A S")
                              .text(142, "V E N T A S");
  EXPECT_TRUE(SameImage(lines::column_heading_line_3(), heading_3));
}

TEST(ReportLinesTest, SeparatorAndBottomRulesJoinTheBodyColumns) {
  // Draws a full rule with the same junction character in the seven inner columns of body_frame().
  // If a body column moves, the frame and this rule have to move together.
  const auto rule = [](char left, char junction, char right) {
    return Image()
        .box(left, {0})
        .run(kDash, 1, 31)
        .box(junction, {32})
        .run(kDash, 33, 42)
        .box(junction, {43})
        .run(kDash, 44, 65)
        .box(junction, {66})
        .run(kDash, 67, 88)
        .box(junction, {89})
        .run(kDash, 90, 111)
        .box(junction, {112})
        .run(kDash, 113, 134)
        .box(junction, {135})
        .run(kDash, 136, 157)
        .box(junction, {158})
        .run(kDash, 159, 179)
        .box(right, {180});
  };
  // Between body lines the verticals go on both ways, hence crosses; at the bottom they end, hence
  // tees that point up.
  EXPECT_TRUE(SameImage(lines::separator_line(), rule(kTeeRight, kCross, kTeeLeft)));
  EXPECT_TRUE(SameImage(lines::box_bottom_line(), rule(kBottomLeft, kTeeUp, kBottomRight)));
}

// A blank follows each character of the 20-character name, so a full name takes 40 columns, 53 to
// 92. A blank inside the name becomes two, which leaves three blanks between words.
TEST(ReportLinesTest, CurrencyHeadingSpacesTheName) {
  const struct {
    const char* name;
    const char* spaced;  // from column 53
  } kCases[] = {
      {"FRANCO SUIZO ANTIGUO", "F R A N C O   S U I Z O   A N T I G U O "},
      {"DOLARES             ", "D O L A R E S "},
      {"EUR                 ", "E U R "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Bars 43, 66, 89, 135 and 158 are left out, because the spaced name and the title on the
    // right run across some of those columns.
    const Image want = Image()
                           .box(kBar, {0, 32, 112, 180})
                           .text(53, c.spaced)
                           .text(132, "M O N E D A   N A C I O N A L");
    EXPECT_TRUE(SameImage(lines::currency_heading_line(c.name), want));
  }
}

// Amounts follow the rate in the order purchases, sales, balance, first in foreign and then in
// national currency. Each has 20 places, starting at 45, 68, 91, 114, 137 and 160. The minus sign
// stands right before the first digit, and a value below one has no zero before the point, so
// -0.05 prints as "-.05".
TEST(ReportLinesTest, DetailLinesOfAnOperationAndOfTheBalanceLines) {
  // A zero amount or rate leaves its field blank, so the balance rows show no rate and no purchase
  // or sale.
  const Decimal zero;
  const struct {
    const char* what;
    std::string line;
    // Starts from body_frame() in every row, so a field that is not named must be blank between
    // its bars.
    Image want;
  } kCases[] = {
      {"purchase",
       lines::detail_line("JUAN PEREZ GOMEZ              ", d("3.456"), d("1234567.5"), zero,
                          d("-1500.00"), d("4266665.28"), zero, d("-0.05")),
       body_frame()
           .text(1, "JUAN PEREZ GOMEZ               ")
           .text(34, " 3.45600")
           .text(45, spaces(8) + "1,234,567.50")
           .text(91, spaces(11) + "-1,500.00")
           .text(114, spaces(8) + "4,266,665.28")
           .text(160, spaces(16) + "-.05")},
      {"reversal of a purchase",
       lines::detail_line("MARIA LOPEZ", d("-3.45"), d("-100"), zero, d("250.75"), d("-345"), zero,
                          d("866.84")),
       body_frame()
           .text(1, "MARIA LOPEZ")
           .text(34, "-3.45000")
           .text(45, spaces(13) + "-100.00")
           .text(91, spaces(14) + "250.75")
           .text(114, spaces(13) + "-345.00")
           .text(160, spaces(14) + "866.84")},
      {"sale",
       lines::detail_line("EMPRESA EXPORTADORA DEL SUR SA ", d("3.5"), zero, d("999999999999.99"),
                          d("-999999999999.99"), zero, d("0.05"), d("12")),
       body_frame()
           .text(1, "EMPRESA EXPORTADORA DEL SUR SA ")
           .text(34, " 3.50000")
           .text(68, spaces(2) + "999,999,999,999.99")
           .text(91, spaces(1) + "-999,999,999,999.99")
           .text(137, spaces(17) + ".05")
           .text(160, spaces(15) + "12.00")},
      {"opening balance",
       lines::detail_line("SALDO ANTERIOR                 ", zero, zero, zero, d("5000"), zero,
                          zero, d("17250.00")),
       body_frame()
           .text(1, "SALDO ANTERIOR ")
           .text(91, spaces(12) + "5,000.00")
           .text(160, spaces(11) + "17,250.00")},
      {"carry forward",
       lines::detail_line("VAN........... ", zero, zero, zero, d("-1500"), zero, zero,
                          d("-5175.5")),
       body_frame()
           .text(1, "VAN........... ")
           .text(91, spaces(11) + "-1,500.00")
           .text(160, spaces(11) + "-5,175.50")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SameImage(c.line, c.want));
  }
}

// Uses the same six amount columns as a detail line and leaves the rate column empty.
TEST(ReportLinesTest, SubtotalLine) {
  const Image want = body_frame()
                         .text(1, "SUB TOTALES")
                         .text(45, spaces(12) + "2,500.00")
                         .text(68, spaces(13) + "-100.00")
                         .text(91, spaces(12) + "2,600.00")
                         .text(114, spaces(12) + "8,640.00")
                         .text(137, spaces(13) + "-350.00")
                         .text(160, spaces(12) + "8,990.00");
  EXPECT_TRUE(SameImage(
      lines::subtotal_line(d("2500"), d("-100"), d("2600"), d("8640"), d("-350"), d("8990")),
      want));

  // With six zeros just the label and the frame remain.
  const Image blank = body_frame().text(1, "SUB TOTALES");
  const Decimal zero;
  EXPECT_TRUE(SameImage(lines::subtotal_line(zero, zero, zero, zero, zero, zero), blank));
}

TEST(ReportLinesTest, SummaryLines) {
  EXPECT_TRUE(SameImage(lines::summary_title_line(), Image().text(31, "RESUMEN :")));
  EXPECT_TRUE(SameImage(lines::period_summary_title_line(), Image().text(31, "RESUMEN TOTAL :")));
  EXPECT_TRUE(SameImage(lines::profit_title_line(), Image().text(31, "UTILIDAD :")));
  // These are plain hyphens, not box dashes. The 20 of them cover columns 60 to 79, the amount
  // field of a total line.
  EXPECT_TRUE(SameImage(lines::total_underline(), Image().run('-', 60, 79)));
  // Covers columns 95 to 114, the amount field of the profit line.
  EXPECT_TRUE(SameImage(lines::profit_underline(), Image().run('-', 95, 114)));

  // The amount has the 20-place edit of the detail lines, so the zero total prints 20 blanks after
  // its label.
  const struct {
    const char* label;
    const char* amount;
    std::string edited;
  } kTotals[] = {{"TOTAL COMPRAS  ", "1234567.5", spaces(8) + "1,234,567.50"},
                 {"TOTAL VENTAS   ", "0", spaces(20)},
                 {"DIFERENCIA     ", "-1500.00", spaces(11) + "-1,500.00"}};
  for (const auto& c : kTotals) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(SameImage(lines::total_line(c.label, d(c.amount)),
                          Image().text(41, c.label).text(60, c.edited)));
  }

  EXPECT_TRUE(SameImage(lines::profit_line(d("-0.05")), Image().text(95, spaces(16) + "-.05")));
  // A profit of zero gives a line of 181 blanks, not an empty string.
  EXPECT_TRUE(SameImage(lines::profit_line(Decimal()), Image()));
}

// The foreign amount starts at 60, the average at 83 and the valuation at 95. The valuation is
// printed as it is passed in: 1234567.5 times 3.457 is 4267899.8475, yet the first row gives and
// expects 4,267,900.84.
TEST(ReportLinesTest, ValuationLines) {
  const struct {
    const char* label;
    Decimal foreign;
    // Made with from_units, which takes a count of units and the number of decimals: 3457 with 3
    // is 3.457. A zero average prints as blanks, like the amounts.
    Decimal average;
    Decimal valuation;
    Image want;
  } kCases[] = {
      {"COMPRAS        ", d("1234567.5"), Decimal::from_units(3457, 3), d("4267900.84"),
       Image()
           .text(41, "COMPRAS        ")
           .text(60, spaces(8) + "1,234,567.50" + spaces(3))
           .text(83, spaces(4) + "3.457" + spaces(3))
           .text(95, spaces(8) + "4,267,900.84")},
      {"VENTAS         ", Decimal(), Decimal::from_units(0, 3), Decimal(),
       Image().text(41, "VENTAS         ")},
      {"VENTAS         ", d("-1500.00"), Decimal::from_units(999999, 3), d("-1499998.50"),
       Image()
           .text(41, "VENTAS         ")
           .text(60, spaces(11) + "-1,500.00" + spaces(3))
           .text(83, "  999.999   ")
           .text(95, spaces(7) + "-1,499,998.50")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(
        SameImage(lines::valuation_line(c.label, c.foreign, c.average, c.valuation), c.want));
  }
}

}  // namespace
