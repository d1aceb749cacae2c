#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::shell {

// How a pattern matches the editor's bytes.
struct SearchOptions {
    // Off, the letters A-Z and a-z match either case. Bytes above 127 always match only
    // themselves: the program does not know which code page a script's text was written in,
    // so it cannot tell which two of them are one letter.
    bool matchCase = false;
    // On, a match counts only where neither the byte before it nor the byte after it is a word
    // byte: a letter, a digit, "_" or any byte above 127 (a letter of some code page).
    bool wholeWord = false;
};

// The place of a match in the text, in bytes.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// A pattern made ready to be searched for again and again.
class TextSearch {
  public:
    TextSearch(std::string_view pattern, SearchOptions options);

    // The first match that starts at or after from; nothing for an empty pattern.
    std::optional<TextRange> forward(std::string_view text, std::size_t from) const;
    // The last match that starts before before.
    std::optional<TextRange> backward(std::string_view text, std::size_t before) const;
    // Every match from the start, none overlapping the one before.
    std::vector<TextRange> all(std::string_view text) const;
    // Whether range of text is itself a match.
    bool matches(std::string_view text, TextRange range) const;

  private:
    bool sameAt(std::string_view text, std::size_t at) const;
    bool wholeWordAt(std::string_view text, std::size_t at) const;

    std::string pattern_;
    SearchOptions options_;
    unsigned char fold_[256];
    // How far a search may move on when the text byte at the end of the window is a given
    // byte (Horspool's rule), forwards and backwards.
    std::size_t skipForward_[256];
    std::size_t skipBackward_[256];
};

}  // namespace korvel::shell
