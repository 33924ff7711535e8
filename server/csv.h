#pragma once
// CSV as RFC 4180 writes it, safe to open in a spreadsheet.
#include <string>
#include <string_view>
#include <vector>

namespace ffserver {

// One cell: quoted when it holds a comma, quote or line break. Text that a spreadsheet would run
// as a formula (starting with = + - @ tab or CR, and not a plain number) gets a leading quote.
std::string CsvCell(std::string_view text);
// Cells joined by commas, ended by CRLF.
std::string CsvRow(const std::vector<std::string>& cells);

}  // namespace ffserver
