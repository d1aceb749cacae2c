/*
 * Builds a TrueType font in memory in which the code points 0x20 to 0xFF carry the glyphs of the
 * Western characters with those byte values, and registers it with Qt under a family name of its
 * own. westernFontFamily is the way in and remembers its results; westernFontData collects
 * outlines through glyphFor, writes them as font tables and has sfnt join these into one font. A
 * glyph's place in the glyphs vector is its index in the font, so the character map, the outlines,
 * their offsets and the widths must all follow that one order.
 */
#include "shell/western_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "shell/character_set.h"

namespace korvel::shell {
namespace {

// The glyphs are taken at this pixel size, which makes a pixel one font unit.
constexpr int kUnitsPerEm = 2048;

// Equality includes onCurve, so a control point that happens to lie on a contour's start is not
// taken for its closing point.
struct Point {
    int x = 0;
    int y = 0;
    bool onCurve = true;
    bool operator==(const Point&) const = default;
};

// A glyph without contours is valid: a space has only an advance.
struct Glyph {
    std::vector<std::vector<Point>> contours;
    int advance = 0;
};

// The box starts inside out, so the first point added sets all four edges. A box of one point has
// xMin equal to xMax and is not empty.
struct Box {
    int xMin = std::numeric_limits<int>::max();
    int yMin = std::numeric_limits<int>::max();
    int xMax = std::numeric_limits<int>::min();
    int yMax = std::numeric_limits<int>::min();
    bool empty() const { return xMin > xMax; }
    void add(const Point& point) {
        xMin = std::min(xMin, point.x);
        yMin = std::min(yMin, point.y);
        xMax = std::max(xMax, point.x);
        yMax = std::max(yMax, point.y);
    }
    void add(const Box& box) {
        // The extreme starting values of an empty box would otherwise stretch this one over the
        // whole int range.
        if (box.empty()) return;
        add(Point{box.xMin, box.yMin});
        add(Point{box.xMax, box.yMax});
    }
};

// Control points count too, so the box can reach beyond the visible curve.
Box boxOf(const Glyph& glyph) {
    Box box;
    for (const auto& contour : glyph.contours) {
        for (const Point& point : contour) box.add(point);
    }
    return box;
}

// A Qt path (y down, cubic curves) as TrueType contours (y up, quadratic curves). Qt turns the
// quadratic curves of a TrueType font into cubic ones exactly, so the control point comes back
// exactly; for a font of cubic curves it is the usual one-quadratic approximation.
std::vector<std::vector<Point>> contoursOf(const QPainterPath& path, double scale) {
    // Rounds to whole font units and flips the vertical axis: at scale 1, a path point 10.6 below
    // the baseline gets y = -11.
    const auto point = [scale](QPointF at, bool onCurve) {
        return Point{static_cast<int>(std::lround(at.x() * scale)),
                     static_cast<int>(std::lround(-at.y() * scale)), onCurve};
    };
    std::vector<std::vector<Point>> contours;
    std::vector<Point> contour;
    const auto finish = [&contours, &contour] {
        // TrueType contours close by themselves, so a last point that repeats the first is
        // dropped. What then has fewer than three points encloses no area and is left out.
        if (contour.size() > 1 && contour.back() == contour.front()) contour.pop_back();
        if (contour.size() >= 3) contours.push_back(std::move(contour));
        contour.clear();
    };
    // The pen position before rounding, which the next curve needs as its start.
    QPointF last;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        switch (element.type) {
            case QPainterPath::MoveToElement:
                finish();
                contour.push_back(point(element, true));
                last = element;
                break;
            case QPainterPath::LineToElement:
                contour.push_back(point(element, true));
                last = element;
                break;
            case QPainterPath::CurveToElement: {
                // A cubic curve takes three path elements, this one and two of data; an incomplete
                // one at the end is ignored.
                if (index + 2 >= path.elementCount()) break;
                const QPointF c1 = element;
                const QPointF c2 = path.elementAt(index + 1);
                const QPointF end = path.elementAt(index + 2);
                // For example, along one axis a quadratic curve from 0 to 12 with control point 3
                // arrives as c1 = 2 and c2 = 6, and (3 * 8 - 12) / 4 gives 3 again.
                contour.push_back(point((3 * (c1 + c2) - (last + end)) / 4, false));
                contour.push_back(point(end, true));
                last = end;
                // Together with the loop's own step this passes the two data elements, which have
                // been used already.
                index += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    finish();
    return contours;
}

// The glyph Qt draws for the character in base, from whichever font it takes it; nothing when
// no font has one.
std::optional<Glyph> glyphFor(const QFont& base, char32_t character) {
    QFont font = base;
    font.setPixelSize(kUnitsPerEm);
    // Hinting would move the outlines to suit one pixel size, but these are scaled to every size
    // later.
    font.setHintingPreference(QFont::PreferNoHinting);
    // A text layout is used because it applies Qt's font fallback, which asking one raw font for
    // the character would not.
    QTextLayout layout(QString::fromUcs4(&character, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty()) return std::nullopt;
    const QRawFont raw = runs.front().rawFont();
    const quint32 index = runs.front().glyphIndexes().front();
    // Index 0 is by convention a font's sign for a missing character, not a glyph of the character
    // itself.
    if (index == 0 || !raw.isValid()) return std::nullopt;
    // The raw font may have another size than the one asked for: at 1024 pixels the scale is 2,
    // which brings its outlines and advances back to 2048 units.
    const double scale = kUnitsPerEm / raw.pixelSize();
    Glyph glyph;
    glyph.contours = contoursOf(raw.pathForGlyph(index), scale);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index});
    glyph.advance =
        advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances.front().x() * scale));
    return glyph;
}

// Big-endian table data.
class Table {
  public:
    Table& u8(unsigned value) {
        data_.append(static_cast<char>(value & 0xFF));
        return *this;
    }
    Table& u16(unsigned value) { return u8(value >> 8).u8(value); }
    // Negative values are stored in two's complement, so -1 becomes FF FF. A value outside 16 bits
    // loses its upper bits without notice.
    Table& s16(int value) { return u16(static_cast<unsigned>(value) & 0xFFFF); }
    Table& u32(std::uint32_t value) { return u16(value >> 16).u16(value & 0xFFFF); }
    Table& zeros(int count) {
        data_.append(count, '\0');
        return *this;
    }
    Table& bytes(const QByteArray& bytes) {
        data_.append(bytes);
        return *this;
    }
    const QByteArray& data() const { return data_; }
    int size() const { return static_cast<int>(data_.size()); }

  private:
    QByteArray data_;
};

// Adds the data up as big-endian 32-bit words, wrapping on overflow. A short last word is filled
// with zeros, 01 02 03 counting as 0x01020300, so the sum is the same before and after a table is
// padded.
std::uint32_t checksum(const QByteArray& data) {
    std::uint32_t sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        std::uint32_t word = 0;
        for (qsizetype byte = 0; byte < 4; ++byte) {
            const auto value =
                at + byte < data.size() ? static_cast<unsigned char>(data[at + byte]) : 0u;
            word = (word << 8) | value;
        }
        sum += word;
    }
    return sum;
}

// The exponent and power of two of a binary search over count entries, as the font tables
// want them.
int floorLog2(int count) {
    // Gives the largest log for which 2 to the power log is not above count: 3 for a count of 10,
    // and 0 for a count of 1.
    int log = 0;
    while ((2 << log) <= count) ++log;
    return log;
}

QByteArray glyphData(const Glyph& glyph) {
    Table table;
    // No bytes at all is how an outline-free glyph is stored; its two neighbouring offsets in loca
    // are then equal.
    if (glyph.contours.empty()) return {};
    const Box box = boxOf(glyph);
    table.s16(static_cast<int>(glyph.contours.size()));
    table.s16(box.xMin).s16(box.yMin).s16(box.xMax).s16(box.yMax);
    // Each contour is listed by the index of its last point, counted through the whole glyph.
    // Starting at -1, contours of 4 and 3 points give 3 and 6.
    int end = -1;
    for (const auto& contour : glyph.contours) table.u16(end += static_cast<int>(contour.size()));
    table.u16(0);  // no instructions
    for (const auto& contour : glyph.contours) {
        for (const Point& point : contour) table.u8(point.onCurve ? 1 : 0);
    }
    // Without the short and same flags, every coordinate is a two-byte difference.
    Point previous;
    // The differences run on from one contour to the next without a reset, and the first is taken
    // from 0. For x values 100, 150 and 120 the loop writes 100, 50 and -30. All x differences
    // come before the y ones.
    for (const auto& contour : glyph.contours) {
        for (const Point& point : contour) table.s16(point.x - std::exchange(previous.x, point.x));
    }
    for (const auto& contour : glyph.contours) {
        for (const Point& point : contour) table.s16(point.y - std::exchange(previous.y, point.y));
    }
    while (table.size() % 4 != 0) table.u8(0);
    return table.data();
}

// Writes the character map as one subtable of format 4. The codes must come in ascending order
// without duplicates, since a segment only grows at its end and readers search the segments by
// their end codes.
QByteArray cmapData(const std::vector<std::pair<unsigned, unsigned>>& codeToGlyph) {
    // Runs of codes whose glyphs follow each other share one segment.
    struct Segment {
        unsigned start, end, glyph;
    };
    std::vector<Segment> segments;
    for (const auto& [code, glyph] : codeToGlyph) {
        // If 0x20 to 0x7E have glyphs 1 to 95, they form one segment. The gap at 0x7F then starts
        // another, even though the glyph numbers go on without one.
        if (!segments.empty() && segments.back().end + 1 == code &&
            segments.back().glyph + (code - segments.back().start) == glyph) {
            segments.back().end = code;
        } else {
            segments.push_back({code, code, glyph});
        }
    }
    segments.push_back({0xFFFF, 0xFFFF, 0});  // the closing segment
    const int count = static_cast<int>(segments.size());
    const int log = floorLog2(count);
    Table subtable;
    // The length is 14 bytes of header, 2 of padding and four arrays with 2 bytes for each
    // segment.
    subtable.u16(4).u16(16 + 8 * count).u16(0);
    // The search fields follow from the segment count: 3 segments give 6, 4, 1 and 2.
    subtable.u16(2 * count).u16(2 << log).u16(log).u16(2 * count - (2 << log));
    for (const Segment& segment : segments) subtable.u16(segment.end);
    subtable.u16(0);
    for (const Segment& segment : segments) subtable.u16(segment.start);
    for (const Segment& segment : segments) {
        // A reader adds this difference to the code, modulo 65536. For a segment that maps 0x20 to
        // glyph 1 it is 0xFFE1, and 0x20 + 0xFFE1 wraps to 1. The closing segment's 1 takes 0xFFFF
        // to glyph 0.
        subtable.u16(segment.start == 0xFFFF ? 1 : (segment.glyph - segment.start) & 0xFFFF);
    }
    // A zero range offset tells the reader to use the difference alone, without a glyph array.
    for (int index = 0; index < count; ++index) subtable.u16(0);
    Table table;
    // The subtable starts at 12, after 4 bytes of header and one record of 8, which marks it as
    // Windows Unicode.
    table.u16(0).u16(1).u16(3).u16(1).u32(12).bytes(subtable.data());
    return table.data();
}

// The PostScript name may not hold spaces, delimiters or characters outside ASCII, so "Courier New
// Western" is stored there as "CourierNewWestern".
QByteArray nameData(const QString& family) {
    QString postscript;
    for (const QChar character : family) {
        if (character.unicode() > 0x20 && character.unicode() < 0x7F &&
            !QStringLiteral("[](){}<>/%").contains(character)) {
            postscript += character;
        }
    }
    const std::vector<std::pair<int, QString>> names = {
        {1, family}, {2, "Regular"}, {3, family}, {4, family}, {6, postscript}};
    Table strings;
    Table table;
    table.u16(0)
        .u16(static_cast<unsigned>(names.size()))
        .u16(6 + 12 * static_cast<unsigned>(names.size()));
    for (const auto& [id, text] : names) {
        // Offsets count bytes of UTF-16 from the start of the string area: a family name of 10
        // code units fills 0 to 19, and "Regular" starts at 20.
        const int offset = strings.size();
        for (const QChar character : text) strings.u16(character.unicode());
        table.u16(3).u16(1).u16(0x409).u16(id).u16(strings.size() - offset).u16(offset);
    }
    return table.bytes(strings.data()).data();
}

// Tags must be four bytes long, and a head table must be among the tables, as its place is needed
// for the final adjustment. Sorting puts the directory in the tag order that readers search by.
QByteArray sfnt(std::vector<std::pair<QByteArray, QByteArray>> tables) {
    std::sort(tables.begin(), tables.end());
    const int count = static_cast<int>(tables.size());
    const int log = floorLog2(count);
    Table font;
    font.u32(0x00010000).u16(count).u16(16 << log).u16(log).u16(16 * count - (16 << log));
    // Data begins after the 12-byte header and 16 bytes for each table, at 172 for ten tables.
    std::uint32_t offset = 12 + 16 * count;
    std::uint32_t headOffset = 0;
    for (const auto& [tag, data] : tables) {
        if (tag == "head") headOffset = offset;
        font.bytes(tag)
            .u32(checksum(data))
            .u32(offset)
            .u32(static_cast<std::uint32_t>(data.size()));
        // This rounding must match the padding in the next loop, or the directory would point
        // beside the tables: 54 bytes take up 56. The size recorded above stays the unpadded one.
        offset += (data.size() + 3) & ~3;
    }
    for (const auto& [tag, data] : tables) {
        font.bytes(data);
        while (font.size() % 4 != 0) font.u8(0);
    }
    QByteArray data = font.data();
    // The whole font sums to a fixed number through the head table's adjustment.
    const std::uint32_t adjustment = 0xB1B0AFBA - checksum(data);
    // The adjustment lies 8 bytes into the head table. westernFontData leaves it 0 there, so both
    // the table's checksum and the font's sum are taken before it is filled in.
    for (int byte = 0; byte < 4; ++byte) {
        data[headOffset + 8 + byte] = static_cast<char>((adjustment >> (24 - 8 * byte)) & 0xFF);
    }
    return data;
}

}  // namespace

QByteArray westernFontData(const QFont& base, const QString& family) {
    // Glyph 0 is the empty one of code points the font has no glyph for.
    std::vector<Glyph> glyphs(1);
    std::vector<std::pair<unsigned, unsigned>> codeToGlyph;
    const std::optional<Glyph> zero = glyphFor(base, U'0');
    // A missing character is as wide as a zero, which keeps the columns of a fixed-width font in
    // line.
    glyphs.front().advance = zero ? zero->advance : kUnitsPerEm / 2;
    for (unsigned code = 0x20; code <= 0xFF; ++code) {
        if (code == 0x7F || isUndefinedWestern(static_cast<unsigned char>(code))) continue;
        std::optional<Glyph> glyph =
            glyphFor(base, westernCharacter(static_cast<unsigned char>(code)));
        if (!glyph) continue;
        // The size before the push is the index the glyph is about to get. Codes are added in
        // rising order, as cmapData requires.
        codeToGlyph.emplace_back(code, static_cast<unsigned>(glyphs.size()));
        glyphs.push_back(std::move(*glyph));
    }

    QFont measured = base;
    measured.setPixelSize(kUnitsPerEm);
    // The line metrics come from the base font itself, even where single glyphs were taken from a
    // fallback font.
    const QRawFont raw = QRawFont::fromFont(measured);
    const int ascent = static_cast<int>(std::lround(raw.ascent()));
    const int descent = static_cast<int>(std::lround(raw.descent()));
    const int lineGap = static_cast<int>(std::lround(raw.leading()));

    Table glyf;
    Table loca;
    Table hmtx;
    Box fontBox;
    int maxPoints = 0;
    int maxContours = 0;
    int maxAdvance = 0;
    int minLeft = std::numeric_limits<int>::max();
    int minRight = std::numeric_limits<int>::max();
    int maxExtent = 0;
    long advanceSum = 0;
    for (const Glyph& glyph : glyphs) {
        // The offset is noted before the outline is added, so it marks the glyph's start.
        loca.u32(static_cast<std::uint32_t>(glyf.size()));
        glyf.bytes(glyphData(glyph));
        const Box box = boxOf(glyph);
        fontBox.add(box);
        int points = 0;
        for (const auto& contour : glyph.contours) points += static_cast<int>(contour.size());
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, static_cast<int>(glyph.contours.size()));
        maxAdvance = std::max(maxAdvance, glyph.advance);
        advanceSum += glyph.advance;
        const int left = box.empty() ? 0 : box.xMin;
        // The advance field is unsigned, so a negative advance is stored as 0.
        hmtx.u16(static_cast<unsigned>(std::max(glyph.advance, 0))).s16(left);
        // Glyphs without an outline have no bearings and must not pull the minimums toward 0. With
        // an advance of 1229 and xMax of 1100, the right bearing is 129.
        if (!box.empty()) {
            minLeft = std::min(minLeft, box.xMin);
            minRight = std::min(minRight, glyph.advance - box.xMax);
            maxExtent = std::max(maxExtent, box.xMax);
        }
    }
    // One offset more than there are glyphs, since a glyph's length is the distance to the next
    // offset.
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    // If no glyph has an outline, the starting extremes would be cut to 16 bits and written as
    // nonsense; zeros stand in for them here and in the next line.
    if (fontBox.empty()) fontBox.add(Point{0, 0});
    if (minLeft == std::numeric_limits<int>::max()) minLeft = minRight = 0;
    const auto glyphCount = static_cast<unsigned>(glyphs.size());

    Table head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0x0003).u16(kUnitsPerEm);
    head.zeros(16);  // created, modified
    head.s16(fontBox.xMin).s16(fontBox.yMin).s16(fontBox.xMax).s16(fontBox.yMax);
    // The 1 announces four-byte offsets in loca and must stay in step with the u32 calls that
    // write them.
    head.u16(0).u16(6).s16(2).s16(1).s16(0);

    Table hhea;
    // Qt gives the descent as a positive distance below the baseline, while this table wants it as
    // a negative height.
    hhea.u32(0x00010000)
        .s16(ascent)
        .s16(-descent)
        .s16(lineGap)
        .u16(static_cast<unsigned>(maxAdvance));
    // The closing glyphCount says that hmtx holds a full pair of advance and left bearing for each
    // glyph.
    hhea.s16(minLeft).s16(minRight).s16(maxExtent).s16(1).s16(0).s16(0).zeros(8).s16(0).u16(
        glyphCount);

    Table maxp;
    maxp.u32(0x00010000).u16(glyphCount).u16(static_cast<unsigned>(maxPoints));
    maxp.u16(static_cast<unsigned>(maxContours)).u16(0).u16(0).u16(2).zeros(16);

    // The count is at least 1 because glyph 0 is there from the start.
    const int average = static_cast<int>(advanceSum / static_cast<long>(glyphCount));
    Table os2;
    os2.u16(4).s16(average).u16(400).u16(5).u16(0);
    // Sizes and offsets are shares of the em. Multiplying first matters in integer arithmetic:
    // 2048 * 65 / 100 is 1331, but 65 / 100 alone would be 0.
    os2.s16(kUnitsPerEm * 65 / 100).s16(kUnitsPerEm * 60 / 100).s16(0).s16(kUnitsPerEm * 7 / 100);
    os2.s16(kUnitsPerEm * 65 / 100).s16(kUnitsPerEm * 60 / 100).s16(0).s16(kUnitsPerEm * 48 / 100);
    os2.s16(kUnitsPerEm * 5 / 100).s16(kUnitsPerEm * 26 / 100).s16(0).zeros(10);
    os2.u32(0x00000003).u32(0).u32(0).u32(0);  // Basic Latin, Latin-1 Supplement
    // The last code in codeToGlyph is also the highest, so it serves as the font's last character.
    os2.bytes("NONE").u16(0x00C0).u16(0x20).u16(codeToGlyph.empty() ? 0x20
                                                                    : codeToGlyph.back().first);
    // Both sets of line metrics repeat the values of hhea, so the line height does not depend on
    // which set a platform reads. The last descent is a positive distance.
    os2.s16(ascent)
        .s16(-descent)
        .s16(lineGap)
        .u16(static_cast<unsigned>(ascent))
        .u16(static_cast<unsigned>(descent));
    os2.u32(0x00000001).u32(0);  // code page 1252
    os2.s16(0).s16(0).u16(0).u16(0x20).u16(1);

    Table post;
    // This version of the table carries no glyph names, so nothing follows the fixed fields.
    post.u32(0x00030000).u32(0).s16(-kUnitsPerEm / 10).s16(kUnitsPerEm / 20).u32(0).zeros(16);

    return sfnt({{"OS/2", os2.data()},
                 {"cmap", cmapData(codeToGlyph)},
                 {"glyf", glyf.data()},
                 {"head", head.data()},
                 {"hhea", hhea.data()},
                 {"hmtx", hmtx.data()},
                 {"loca", loca.data()},
                 {"maxp", maxp.data()},
                 {"name", nameData(family)},
                 {"post", post.data()}});
}

QString westernFontFamily(const QFont& base) {
    const QFontInfo shown(base);
    // The key uses the font Qt settles on, so requests that end at the same family, weight and
    // slant share one copy. Size is left out because outlines scale.
    const QString key = shown.family() + '/' + QString::number(shown.weight()) + '/' +
                        QString::number(shown.italic());
    // The hash has no lock, so calls must not overlap between threads.
    static QHash<QString, QString> made;
    if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
    QString family = shown.family() + " Western";
    const int id = QFontDatabase::addApplicationFontFromData(westernFontData(base, family));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // When Qt does not accept the font, the original family is used instead. That result is stored
    // as well, so the costly build is not tried again for this key.
    if (id < 0 || families.isEmpty()) family = shown.family();
    made.insert(key, family);
    return family;
}

}  // namespace korvel::shell
