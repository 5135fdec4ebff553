/*
 * Splits INI text into line records of byte offsets and answers lookups and edits from them.
 * FindValue and SetValue each parse the text afresh and pick the line through FindKey, so a write
 * changes the very line a read would return. SetValue builds its result by copying slices of the
 * input around the new piece, which keeps comments, spacing and malformed lines as they were. No
 * state outlives a call, and the names in the records are views into the caller's text.
 */
#include "platform/win/initext.h"

#include <vector>

#include "platform/win/ascii.h"

namespace win::ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) { return SameAscii(Trim(a), Trim(b)); }

// The explicit length 3 is needed because the set itself holds a NUL, at which a plain literal
// would end.
bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

enum class Kind { kOther, kBlank, kSection, kKey };

// For "a=1\r\n" at the start of a text, begin is 0, value_at 2, content_end 3 and end 5.
struct Line {
  std::size_t begin;        // first byte of the line
  std::size_t content_end;  // before the line end
  std::size_t end;          // after the line end
  Kind kind = Kind::kOther;
  std::string_view name;    // section or key name, trimmed
  std::size_t value_at = 0; // key lines: first byte of the value
  int section = -1;         // index of the section header line it lies under
};

// The records cover the text without gaps, each beginning where the last ended, so slices cut at
// these offsets join up again.
std::vector<Line> Parse(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  // A byte-order mark is no part of the first line's content.
  std::size_t skip = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  int section = -1;
  while (at < text.size()) {
    Line line;
    line.begin = at;
    std::size_t nl = text.find('\n', at);
    line.end = nl == std::string_view::npos ? text.size() : nl + 1;
    line.content_end = nl == std::string_view::npos ? text.size() : nl;
    // A CR counts as part of the line end only when an LF follows; at the end of the text it stays
    // content.
    if (line.content_end > at && text[line.content_end - 1] == '\r' && nl != std::string_view::npos)
      --line.content_end;
    std::size_t from = at + skip;
    skip = 0;
    if (from > line.content_end) from = line.content_end;
    std::string_view content = text.substr(from, line.content_end - from);
    std::string_view trimmed = Trim(content);
    if (trimmed.empty()) {
      line.kind = Kind::kBlank;
    } else if (trimmed.front() == '[') {
      // A '[' line without ']' stays kOther and opens nothing, so keys below it still belong to
      // the section before. Text after the first ']' is ignored.
      std::size_t close = trimmed.find(']');
      if (close != std::string_view::npos) {
        line.kind = Kind::kSection;
        line.name = Trim(trimmed.substr(1, close - 1));
        section = int(lines.size());
      }
    } else if (trimmed.front() != ';') {
      std::size_t eq = content.find('=');
      if (eq != std::string_view::npos && !Trim(content.substr(0, eq)).empty()) {
        line.kind = Kind::kKey;
        line.name = Trim(content.substr(0, eq));
        std::size_t v = eq + 1;
        while (v < content.size() && IsBlank(content[v])) ++v;
        // The offset is into the whole text and lies past the blanks: 4 for a first line "k = 5",
        // so a rewrite keeps "k = ".
        line.value_at = from + v;
      }
    }
    line.section = line.kind == Kind::kSection ? -1 : section;
    lines.push_back(line);
    at = line.end;
  }
  return lines;
}

// Takes off one pair of quotes at most, and the size test leaves a lone '"' as it is.
std::string Unquote(std::string_view v) {
  v = Trim(v);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// The counterpart of Unquote: the value "a" with its own quotes is stored as ""a"", or a read
// would strip them.
std::string Quote(std::string_view v) {
  bool edge_blank = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()));
  bool quoted = v.size() >= 2 && v.front() == '"' && v.back() == '"';
  if (edge_blank || quoted) return "\"" + std::string(v) + "\"";
  return std::string(v);
}

// Lines above the first header carry -1, so the range test must come before the index.
bool InSection(const std::vector<Line>& lines, const Line& line, std::string_view section) {
  return line.section >= 0 && SameName(lines[line.section].name, section);
}

// The first key line of that name under a section of that name.
const Line* FindKey(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  for (const Line& line : lines)
    if (line.kind == Kind::kKey && SameName(line.name, key) && InSection(lines, line, section))
      return &line;
  return nullptr;
}

std::string_view LineEnd(std::string_view text) {
  std::size_t nl = text.find('\n');
  if (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') return "\r\n";
  return "\n";
}

}  // namespace

bool ValidSection(std::string_view section) {
  return !HasLineBreakOrNul(section) && section.find(']') == std::string_view::npos;
}

// The first character is tested after trimming, since Parse would take " ;x" for a comment too.
bool ValidKey(std::string_view key) {
  std::string_view t = Trim(key);
  return !HasLineBreakOrNul(key) && !t.empty() && key.find('=') == std::string_view::npos &&
         t.front() != '[' && t.front() != ';';
}

bool ValidValue(std::string_view value) { return !HasLineBreakOrNul(value); }

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  std::vector<Line> lines = Parse(text);
  const Line* line = FindKey(lines, section, key);
  if (!line) return std::nullopt;
  return Unquote(text.substr(line->value_at, line->content_end - line->value_at));
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value) {
  std::vector<Line> lines = Parse(text);
  std::string_view eol = LineEnd(text);
  std::string stored = Quote(value);
  std::string out;
  out.reserve(text.size() + key.size() + stored.size() + section.size() + 8);

  if (const Line* line = FindKey(lines, section, key)) {
    // The replaced part runs up to content_end, so blanks after the old value go as well.
    out.append(text.substr(0, line->value_at));
    out.append(stored);
    out.append(text.substr(line->content_end));
    return out;
  }

  std::string key_line = std::string(key) + "=" + stored;
  // After the last line of the first such section that is not blank.
  const Line* after = nullptr;
  int header = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (header < 0) {
      if (line.kind == Kind::kSection && SameName(line.name, section)) {
        header = int(i);
        after = &line;
      }
    } else if (line.kind != Kind::kBlank) {
      // The next header has section -1 and ends the search, even when it repeats the name. With
      // "[a]", "x=1", a blank line and "[b]", a new key lands right after "x=1".
      if (line.section != header) break;
      after = &line;
    }
  }
  if (after) {
    out.append(text.substr(0, after->end));
    if (after->end == after->content_end) out.append(eol);  // the file's last line had no end
    out.append(key_line);
    out.append(eol);
    out.append(text.substr(after->end));
    return out;
  }

  out.append(text);
  // Without this the new header would be glued to an unfinished last line and not be parsed as a
  // section.
  if (!text.empty() && text.back() != '\n') out.append(eol);
  out.append("[");
  out.append(section);
  out.append("]");
  out.append(eol);
  out.append(key_line);
  out.append(eol);
  return out;
}

}  // namespace win::ini
