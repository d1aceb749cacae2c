// The decoder's line list: the text it hands on (every line followed by CR LF), streaming to the
// sink, and the capacity limit.

#include "decoder/output_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace korvel {
namespace {

// Remembers every piece it is given, so tests can see when text was handed on.
class RecordingSink final : public LineSink {
  public:
    void clear() override { pieces.clear(); }
    void write(std::string_view bytes) override { pieces.emplace_back(bytes); }
    std::string text() const {
        std::string all;
        for (const std::string& piece : pieces) all += piece;
        return all;
    }
    std::vector<std::string> pieces;
};

void expectCapacityError(auto call) {
    try {
        call();
        ADD_FAILURE() << "no error, expected \"Text exceeds memo capacity\"";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), kTextExceedsCapacity);
    }
}

TEST(OutputLines, EveryLineEndsInCrLfOnceFinished) {
    StringSink sink;
    OutputLines lines(sink);
    lines.add("first");
    lines.add("");
    lines.appendToLast(" *** tail");
    lines.add("last");
    EXPECT_EQ(lines.count(), 3u);
    lines.finish();
    EXPECT_EQ(sink.text(), "first\r\n *** tail\r\nlast\r\n");
    // A line added after finish starts on its own, with no empty line before it.
    lines.add("more");
    lines.finish();
    EXPECT_EQ(sink.text(), "first\r\n *** tail\r\nlast\r\nmore\r\n");
    EXPECT_EQ(lines.count(), 4u);
}

TEST(OutputLines, ClearDropsEverythingIncludingWhatTheSinkHolds) {
    StringSink sink;
    OutputLines lines(sink);
    lines.add("old");
    lines.finish();
    lines.add("pending");
    lines.clear();
    EXPECT_EQ(lines.count(), 0u);
    lines.add("new");
    lines.finish();
    EXPECT_EQ(sink.text(), "new\r\n");
}

TEST(OutputLines, LongOutputReachesTheSinkBeforeFinishInBoundedPieces) {
    RecordingSink sink;
    OutputLines lines(sink);
    const std::string line(100, 'x');
    std::string expected;
    for (int i = 0; i < 30'000; ++i) {
        lines.add(line);
        expected += line + "\r\n";
    }
    // Pieces of about 1 MiB: large enough to keep a sink's calls few, never much more.
    ASSERT_GE(sink.pieces.size(), 2u) << "three million bytes were held back";
    for (const std::string& piece : sink.pieces) {
        EXPECT_GE(piece.size(), 1024u * 1024u);
        EXPECT_LT(piece.size(), 1024u * 1024u + 2 * line.size());
    }
    lines.finish();
    EXPECT_EQ(sink.text(), expected);
}

TEST(OutputLines, CapacityCountsEveryLineBreakAndAFailedCallChangesNothing) {
    StringSink sink;
    OutputLines lines(sink);
    lines.setCapacity(12);  // "ab\r\n" + "cdef\r\n" + 2 more bytes
    lines.add("ab");
    lines.add("cdef");
    expectCapacityError([&] { lines.appendToLast("xyz"); });
    expectCapacityError([&] { lines.add("x"); });  // 1 byte and its CR LF
    EXPECT_EQ(lines.count(), 2u);
    lines.appendToLast("gh");  // exactly full
    expectCapacityError([&] { lines.appendToLast("i"); });
    lines.finish();
    EXPECT_EQ(sink.text(), "ab\r\ncdefgh\r\n");

    // After a clear the whole capacity is free again.
    lines.clear();
    lines.add("0123456789");
    lines.finish();
    EXPECT_EQ(sink.text(), "0123456789\r\n");
}

TEST(OutputLines, CapacityLoweredBelowTheTextStopsFurtherGrowth) {
    StringSink sink;
    OutputLines lines(sink);
    lines.add("0123456789");
    lines.setCapacity(4);
    expectCapacityError([&] { lines.add("a"); });
    expectCapacityError([&] { lines.appendToLast("a"); });
    lines.finish();
    EXPECT_EQ(sink.text(), "0123456789\r\n");
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// Lines built in place: part of the list only once committed, gone without a trace otherwise,
// and held to the capacity as a whole.
TEST(PendingLines, CommittedLinesJoinTheListAndAbandonedOnesLeaveNoTrace) {
    StringSink sink;
    OutputLines lines(sink);
    lines.add("before");
    {
        PendingLines pending(lines);
        pending.newLine().append("lost");
        pending.newLine();
    }  // an error while the members were read: never committed
    EXPECT_EQ(lines.count(), 1u);
    {
        PendingLines pending(lines);
        pending.newLine();
        pending.newLine().append("header");
        pending.commit();
    }
    EXPECT_EQ(lines.count(), 3u);
    lines.finish();
    EXPECT_EQ(sink.text(), "before\r\n\r\nheader\r\n");
}

TEST(PendingLines, LinesThatDoNotFitAreRolledBackWhole) {
    StringSink sink;
    OutputLines lines(sink);
    lines.add("12");  // 4 bytes with its break
    lines.setCapacity(4 + 5 + 2);  // room for "abc" and an empty line, each with its break
    {
        PendingLines pending(lines);
        pending.newLine().append("abc");
        pending.newLine().append("x");
        expectCapacityError([&] { pending.commit(); });
    }
    EXPECT_EQ(lines.count(), 1u);
    {
        PendingLines pending(lines);
        pending.newLine().append("abc");
        pending.newLine();
        pending.commit();  // exactly fits
    }
    lines.finish();
    EXPECT_EQ(sink.text(), "12\r\nabc\r\n\r\n");
}

}  // namespace
}  // namespace korvel
