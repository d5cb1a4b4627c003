/*
 * Builds each printed row of the report as one string of 181 single-byte characters. A small
 * builder starts from a row of spaces, and each function puts texts, box characters and formatted
 * amounts at fixed columns. A later put overwrites an earlier one, so horizontals go in before the
 * junctions that cut them. Nothing is kept between calls: the rows join into a box only because
 * their column numbers agree, so a moved vertical has to move in each row that draws it.
 */
#include "module/reports/report_lines.hpp"

#include <initializer_list>

#include "module/reports/report_formats.hpp"

namespace cambio::fx::report_lines {
namespace {

// Box characters of the printer's code page (437).
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTeeDown = '\xC2';
constexpr char kTeeUp = '\xC1';
constexpr char kTeeRight = '\xC3';
constexpr char kTeeLeft = '\xB4';
constexpr char kCross = '\xC5';

// Columns of the body's verticals, left to right.
constexpr std::size_t kBodyColumns[] = {0, 32, 43, 66, 89, 112, 135, 158, 180};

// A line image of kWidth spaces, filled column by column.
class Line {
 public:
  Line() : image_(kWidth, ' ') {}

  // `text` from column `at`, cut or padded with spaces to `width` when one is given.
  Line& put(std::size_t at, std::string_view text, std::size_t width = 0) {
    // Width 0 stands for the text's own length, so an empty text needs a width to blank anything:
    // "" with 12 writes twelve spaces. Whatever would pass column 180 is dropped.
    if (width == 0) width = text.size();
    for (std::size_t i = 0; i < width && at + i < kWidth; ++i) {
      image_[at + i] = i < text.size() ? text[i] : ' ';
    }
    return *this;
  }
  Line& put(std::size_t at, char c) {
    image_[at] = c;
    return *this;
  }
  Line& put(std::initializer_list<std::size_t> columns, char c) {
    for (std::size_t at : columns) image_[at] = c;
    return *this;
  }
  // `c` in columns from..to, both included.
  Line& fill(std::size_t from, std::size_t to, char c) {
    for (std::size_t at = from; at <= to; ++at) image_[at] = c;
    return *this;
  }
  std::string str() const { return image_; }

 private:
  std::string image_;
};

// The body's rule: `left` and `right` at the ends, `junction` at the inner verticals, the
// horizontal between.
std::string body_rule(char left, char junction, char right) {
  Line line;
  line.fill(1, kWidth - 2, kHorizontal);
  // The junction also lands on columns 0 and 180, so the two ends have to be put after this loop.
  for (std::size_t at : kBodyColumns) line.put(at, junction);
  return line.put(0, left).put(kWidth - 1, right).str();
}

// The verticals and the six amount columns of detail-line and subtotal-line.
Line body(Decimal foreign_purchases, Decimal foreign_sales, Decimal foreign_balance,
          Decimal local_purchases, Decimal local_sales, Decimal local_balance) {
  Line line;
  for (std::size_t at : kBodyColumns) line.put(at, kVertical);
  // Each amount starts two columns after its vertical, 43 giving 45 and 158 giving 160. The last
  // cell ends at 179, so an amount text longer than 20 characters would overwrite the right
  // border.
  return line.put(45, amount_format(foreign_purchases))
      .put(68, amount_format(foreign_sales))
      .put(91, amount_format(foreign_balance))
      .put(114, amount_format(local_purchases))
      .put(137, amount_format(local_sales))
      .put(160, amount_format(local_balance));
}

}  // namespace

std::string heading_line_1(std::string_view posting_context, int page_number) {
  return Line()
      .put(0, posting_context.substr(0, 44), 44)
      .put(101, "ZUVOT02")
      .put(162, "PAGINA.-")
      .put(176, page_format(page_number))
      .str();
}

std::string heading_line_2(std::string_view posting_context, bool training,
                           std::string_view business_date) {
  // substr throws when its start lies past the end, hence the size test. A context of 60
  // characters gives 16 here, and the width of 44 pads the rest.
  const std::string_view second_half =
      posting_context.size() > 44 ? posting_context.substr(44, 44) : std::string_view();
  return Line()
      .put(0, second_half, 44)
      .put(100, training ? "PRACTICAS" : "", 12)
      .put(163, "FECHA.-")
      .put(171, report_date(business_date))
      .str();
}

// For "0935" the line ends in 09:35 at columns 176 to 180, flush with the right edge of the box.
std::string heading_line_3(std::string_view hhmm) {
  return Line()
      .put(164, "HORA.-")
      .put(176, hhmm.substr(0, 2), 2)
      .put(178, ':')
      .put(179, hhmm.size() > 2 ? hhmm.substr(2, 2) : std::string_view(), 2)
      .str();
}

std::string date_title_line(std::string_view current_date) {
  return Line().put(74, "POSICION DE CAMBIO AL").put(97, title_date(current_date)).str();
}

std::string period_title_line(std::string_view from_date, std::string_view to_date) {
  return Line()
      .put(67, "POSICION DE CAMBIO DE")
      .put(89, title_date(from_date))
      .put(100, "AL")
      .put(103, title_date(to_date))
      .str();
}

std::string box_top_line() {
  return Line()
      .fill(1, 179, kHorizontal)
      .put(0, kTopLeft)
      .put({32, 112}, kTeeDown)
      .put(180, kTopRight)
      .str();
}

std::string currency_heading_line(std::string_view currency_name) {
  Line line;
  line.put({0, 32, 112, 180}, kVertical);
  // Character i goes to column 53 + 2i, so the twentieth stands at 91, still left of the vertical
  // at 112; the columns between keep their spaces.
  for (std::size_t i = 0; i < 20 && i < currency_name.size(); ++i) {
    line.put(53 + 2 * i, currency_name[i]);
  }
  return line.put(132, "M O N E D A   N A C I O N A L").str();
}

// The rule starts at 33 so that the first cell, columns 1 to 31, stays open through the heading
// rows. The verticals at 43, 89 and 158 begin here, while 112 comes down from the row above and so
// gets a cross.
std::string box_divider_line() {
  return Line()
      .fill(33, 179, kHorizontal)
      .put(0, kVertical)
      .put(32, kTeeRight)
      .put({43, 89, 158}, kTeeDown)
      .put(112, kCross)
      .put(180, kTeeLeft)
      .str();
}

// Columns 66 and 135 have no vertical yet, because each spaced heading spans two amount columns;
// column_heading_line_2 starts them with tees.
std::string column_heading_line_1() {
  return Line()
      .put({0, 32, 43, 89, 112, 158, 180}, kVertical)
      .put(10, "C L I E N T E")
      .put(36, "TIPO")
      .put(55, "C O N V E R S I O N E S")
      .put(126, "C  A  M  B  I  O  S")
      .str();
}

std::string column_heading_line_2() {
  return Line()
      .fill(44, 88, kHorizontal)
      .fill(113, 157, kHorizontal)
      .put({0, 32, 180}, kVertical)
      .put({43, 112}, kTeeRight)
      .put({66, 135}, kTeeDown)
      .put({89, 158}, kTeeLeft)
      .put(37, "DE")
      .put(97, "S A L D O")
      .put(166, "S A L D O")
      .str();
}

std::string column_heading_line_3() {
  Line line;
  for (std::size_t at : kBodyColumns) line.put(at, kVertical);
  return line.put(35, "CAMBIO")
      .put(49, "C O M P R A S")
      .put(118, "C O M P R A S")
      .put(73, "V E N T A S")
      .put(142, "V E N T A S")
      .str();
}

std::string separator_line() { return body_rule(kTeeRight, kCross, kTeeLeft); }

std::string box_bottom_line() { return body_rule(kBottomLeft, kTeeUp, kBottomRight); }

// The description cell is exactly columns 1 to 31, so the width keeps a long text off the vertical
// at 32. The rate is put after the verticals and must fit columns 34 to 42, or it overwrites the
// one at 43.
std::string detail_line(std::string_view description, Decimal rate, Decimal foreign_purchases,
                        Decimal foreign_sales, Decimal foreign_balance, Decimal local_purchases,
                        Decimal local_sales, Decimal local_balance) {
  return body(foreign_purchases, foreign_sales, foreign_balance, local_purchases, local_sales,
              local_balance)
      .put(1, description, 31)
      .put(34, rate_format(rate))
      .str();
}

std::string subtotal_line(Decimal foreign_purchases, Decimal foreign_sales, Decimal foreign_balance,
                          Decimal local_purchases, Decimal local_sales, Decimal local_balance) {
  return body(foreign_purchases, foreign_sales, foreign_balance, local_purchases, local_sales,
              local_balance)
      .put(1, "SUB TOTALES", 31)
      .put(34, blank_rate_format(Decimal()))
      .str();
}

std::string summary_title_line() { return Line().put(31, "RESUMEN :").str(); }

std::string period_summary_title_line() { return Line().put(31, "RESUMEN TOTAL :").str(); }

std::string total_line(std::string_view label, Decimal amount) {
  return Line().put(41, label, 15).put(60, amount_format(amount)).str();
}

std::string total_underline() { return Line().fill(60, 79, '-').str(); }

std::string profit_title_line() { return Line().put(31, "UTILIDAD :").str(); }

// Each figure is put after the one to its left, so the foreign amount must end by column 82 and
// the average by 94. The valuation starts at 95, as do profit_underline and profit_line, so the
// three stack.
std::string valuation_line(std::string_view label, Decimal foreign, Decimal average,
                           Decimal valuation) {
  return Line()
      .put(41, label, 15)
      .put(60, summary_amount_format(foreign))
      .put(83, average_rate_format(average))
      .put(95, amount_format(valuation))
      .str();
}

std::string profit_underline() { return Line().fill(95, 114, '-').str(); }

std::string profit_line(Decimal profit) { return Line().put(95, amount_format(profit)).str(); }

}  // namespace cambio::fx::report_lines
