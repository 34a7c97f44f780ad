/*
 * Converts the application's Mac Roman Pascal strings to UTF-8, quotes text as JSON strings, and
 * prints rows in aligned columns. Widths are measured in characters, not bytes, so accented names
 * line up.
 */
#include "cli/UText.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/MacRoman.h"

std::string UText::FromPString(ConstStr255Param text)
{
    return UTF8FromMacRoman(Str255View(text));
}

std::string UText::Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (UInt8(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(UInt8(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::size_t UText::Width(const std::string& text)
{
    // Counts every byte that is not a continuation byte (10xxxxxx). For example, "é" is two bytes
    // but counts once.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (UInt8(c) & 0xC0) != 0x80; }));
}

void UText::PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                       const std::vector<bool>& rightAligned)
{
    // Cells in columns beyond rightAligned.size() are neither measured nor printed.
    std::vector<std::size_t> widths(rightAligned.size(), 0);
    for (const auto& row : rows)
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] = std::max(widths[column], Width(row[column]));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
            const std::string padding(widths[column] - Width(row[column]), ' ');
            if (column != 0)
                line += "  ";
            line += rightAligned[column] ? padding + row[column] : row[column] + padding;
        }
        // Trailing spaces are trimmed, which drops the padding of a left-aligned last column.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}
