/*
 * Finds a byte pattern in text, in either direction, with Horspool's skip tables. The constructor
 * fills a case-folding table first, since both skip tables are indexed by folded bytes. The
 * forward and backward searches compare the window at one offset, check its neighbours if whole
 * words are asked for, and otherwise move on by the skip of one text byte. No position is kept
 * between calls, so the caller passes it in.
 */
#include "shell/text_search.h"

#include <algorithm>
#include <cstring>

namespace korvel::shell {
namespace {

bool isWordByte(unsigned char byte) {
    return byte >= 0x80 || byte == '_' || (byte >= '0' && byte <= '9') ||
           (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

unsigned char byteAt(std::string_view text, std::size_t at) {
    // A plain char may be signed; the cast keeps bytes above 127 from becoming negative table
    // indexes.
    return static_cast<unsigned char>(text[at]);
}

}  // namespace

TextSearch::TextSearch(std::string_view pattern, SearchOptions options)
    : pattern_(pattern), options_(options) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool upper = byte >= 'A' && byte <= 'Z';
        fold_[byte] = static_cast<unsigned char>(upper && !options_.matchCase ? byte + 32 : byte);
    }
    const std::size_t length = pattern_.size();
    std::fill(std::begin(skipForward_), std::end(skipForward_), std::max<std::size_t>(length, 1));
    std::fill(std::begin(skipBackward_), std::end(skipBackward_), std::max<std::size_t>(length, 1));
    // Later places overwrite earlier ones, leaving the shortest skip. The last byte is left out,
    // as it would give a skip of 0. For "abcab": a 1, b 3, c 2, any other byte 5.
    for (std::size_t i = 0; i + 1 < length; ++i)
        skipForward_[fold_[byteAt(pattern_, i)]] = length - 1 - i;
    // The mirror image, measured from the window's first byte: "abcab" gives a 3, b 1, c 2. For an
    // empty pattern i wraps round to a huge value, and i < length ends the loop at once.
    for (std::size_t i = length - 1; i >= 1 && i < length; --i)
        skipBackward_[fold_[byteAt(pattern_, i)]] = i;
}

bool TextSearch::sameAt(std::string_view text, std::size_t at) const {
    if (options_.matchCase)
        return std::memcmp(text.data() + at, pattern_.data(), pattern_.size()) == 0;
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        if (fold_[byteAt(text, at + i)] != fold_[byteAt(pattern_, i)]) return false;
    }
    return true;
}

bool TextSearch::wholeWordAt(std::string_view text, std::size_t at) const {
    if (!options_.wholeWord) return true;
    const std::size_t end = at + pattern_.size();
    return (at == 0 || !isWordByte(byteAt(text, at - 1))) &&
           (end == text.size() || !isWordByte(byteAt(text, end)));
}

std::optional<TextRange> TextSearch::forward(std::string_view text, std::size_t from) const {
    const std::size_t length = pattern_.size();
    if (length == 0 || text.size() < length) return std::nullopt;
    for (std::size_t at = from; at <= text.size() - length;
         at += skipForward_[fold_[byteAt(text, at + length - 1)]]) {
        if (sameAt(text, at) && wholeWordAt(text, at)) return TextRange{at, at + length};
    }
    return std::nullopt;
}

std::optional<TextRange> TextSearch::backward(std::string_view text, std::size_t before) const {
    const std::size_t length = pattern_.size();
    if (length == 0 || text.size() < length || before == 0) return std::nullopt;
    std::size_t at = std::min(before - 1, text.size() - length);
    while (true) {
        if (sameAt(text, at) && wholeWordAt(text, at)) return TextRange{at, at + length};
        const std::size_t skip = skipBackward_[fold_[byteAt(text, at)]];
        // Offsets are unsigned, so this test must come before the subtraction.
        if (at < skip) return std::nullopt;
        at -= skip;
    }
}

std::vector<TextRange> TextSearch::all(std::string_view text) const {
    std::vector<TextRange> found;
    // Resuming at the match's end prevents overlaps: "aa" in "aaaa" gives 0-2 and 2-4.
    for (std::optional<TextRange> match = forward(text, 0); match;
         match = forward(text, match->end)) {
        found.push_back(*match);
    }
    return found;
}

bool TextSearch::matches(std::string_view text, TextRange range) const {
    // The length and end are tested first because sameAt checks no bounds itself.
    return !pattern_.empty() && range.end - range.start == pattern_.size() &&
           range.end <= text.size() && sameAt(text, range.start) && wholeWordAt(text, range.start);
}

}  // namespace korvel::shell
