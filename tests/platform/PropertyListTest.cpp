/*
 * Writes property lists as XML and binary and reads them back, then feeds the parser damaged,
 * oversized and deliberately awkward input. The value from sample is the common fixture and
 * expectSame the deep comparison. For shapes that the library's own writer is not asked to make,
 * such as cycles, huge nesting and odd dates, binaryList assembles the encoded bytes by hand from
 * raw objects. Failure has two forms throughout: reading gives a result that is not ok, with a
 * none value where that is checked, and writing gives an empty string.
 */
#include "platform/PropertyList.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDate;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::PropertyList;

namespace {

// 2024-02-29 12:34:56 UTC and 1999-12-31 23:59:58 UTC, before the property-list epoch; the
// binary form also keeps fractions of a second (XML dates are whole seconds).
PlistValue sample(bool fractions = false) {
    // Quarter and half seconds are exact in a binary floating-point number, so the fractions used
    // here lose nothing when a date is stored as one.
    auto fraction = [&](int ms) { return fractions ? std::chrono::milliseconds(ms) : std::chrono::milliseconds(0); };
    const PlistDate leapDay = PlistDate(std::chrono::seconds(1709210096) + fraction(250));
    // Lies before 2001, so its stored offset is negative, with a fraction -31622401.5 seconds.
    // Rounding in the wrong direction would show here.
    const PlistDate beforeEpoch = PlistDate(std::chrono::seconds(946684798) + fraction(500));
    // A dictionary in an array in a dictionary, so the recursion is exercised through both
    // container kinds.
    PlistDictionary nested{{"inner", PlistValue(PlistArray{PlistValue(1), PlistValue("two"),
                                                         PlistValue(PlistDictionary{{"deep", PlistValue(true)}})})}};
    // The keys are not in alphabetical order, zebra first and alpha last, so a reader or writer
    // that sorted them would fail the comparison. The values include edge cases: an integer beyond
    // 32 bits, the smallest 64-bit integer, and empty data, text and array.
    return PlistValue(PlistDictionary{
        {"zebra", PlistValue("last letter first")},
        {"text", PlistValue("Grüße & <tags> \"quoted\"")},
        {"minusOne", PlistValue(-1)},
        {"big", PlistValue(std::int64_t{1} << 40)},
        {"minInt", PlistValue(INT64_MIN)},
        {"real", PlistValue(-2.5)},
        {"yes", PlistValue(true)},
        {"no", PlistValue(false)},
        {"date", PlistValue(leapDay)},
        {"oldDate", PlistValue(beforeEpoch)},
        {"data", PlistValue(PlistData{0x00, 0xff, 0x10, 0x80, 0x7f})},
        {"empty", PlistValue(PlistData{})},
        {"emptyText", PlistValue("")},
        {"nested", PlistValue(std::move(nested))},
        {"alpha", PlistValue(PlistArray{})},
    });
}

// Compares two values in full, including dictionary order.
void expectSame(const PlistValue& expected, const PlistValue& actual, const std::string& where) {
    // The accessors dereferenced below match only this kind, so a mismatch has to end the call. A
    // fatal assertion returns from this call alone; the callers go on with the next element.
    ASSERT_EQ(expected.kind(), actual.kind()) << where;
    switch (expected.kind()) {
    case PlistValue::Kind::Dictionary: {
        const auto& e = *expected.dictionary();
        const auto& a = *actual.dictionary();
        // Both lists are indexed by the same counter, so the sizes must agree first.
        ASSERT_EQ(e.size(), a.size()) << where;
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(e[i].first, a[i].first) << where << " key #" << i;
            // The location grows with the recursion, so a failure in the innermost value of the
            // sample reads root/nested/inner[2]/deep.
            expectSame(e[i].second, a[i].second, where + "/" + e[i].first);
        }
        break;
    }
    case PlistValue::Kind::Array: {
        const auto& e = *expected.array();
        const auto& a = *actual.array();
        ASSERT_EQ(e.size(), a.size()) << where;
        for (std::size_t i = 0; i < e.size(); ++i) expectSame(e[i], a[i], where + "[" + std::to_string(i) + "]");
        break;
    }
    case PlistValue::Kind::Text: EXPECT_EQ(*expected.text(), *actual.text()) << where; break;
    case PlistValue::Kind::Integer: EXPECT_EQ(*expected.integer(), *actual.integer()) << where; break;
    case PlistValue::Kind::Real: EXPECT_DOUBLE_EQ(*expected.real(), *actual.real()) << where; break;
    case PlistValue::Kind::Boolean: EXPECT_EQ(*expected.boolean(), *actual.boolean()) << where; break;
    case PlistValue::Kind::Date: {
        // Differences below a microsecond are cut to zero, which allows for the rounding of a date
        // kept as floating-point seconds.
        auto diff = std::chrono::duration_cast<std::chrono::microseconds>(*expected.date() - *actual.date());
        EXPECT_EQ(diff.count(), 0) << where;
        break;
    }
    case PlistValue::Kind::Data: EXPECT_EQ(*expected.data(), *actual.data()) << where; break;
    case PlistValue::Kind::None: break;
    }
}

// One output form under test: the name that labels its test, the writer, and whether its dates
// keep fractions of a second.
struct Format {
    const char* name;
    std::string (*write)(const PlistValue&);
    bool fractions;
};

class PropertyListRoundTrip : public testing::TestWithParam<Format> {};

TEST_P(PropertyListRoundTrip, KeepsEveryKindAndTheKeyOrder) {
    testsupport::TempDir dir;
    const PlistValue expected = sample(GetParam().fractions);
    std::string bytes = GetParam().write(expected);
    // The writers answer a failure with an empty string, which would otherwise surface only as a
    // confusing parse error.
    ASSERT_FALSE(bytes.empty());
    std::string path = dir.write("round.plist", bytes);

    platform::PlistResult result = PropertyList::readFile(path);
    ASSERT_TRUE(result.ok()) << result.error;
    expectSame(expected, result.value, "root");

    // The parsed bytes give the same as the file.
    platform::PlistResult parsed = PropertyList::parse(bytes);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    expectSame(expected, parsed.value, "root");
}

// The last argument names each instance after its format, so the tests end in /Xml and /Binary
// instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip,
                         testing::Values(Format{"Xml", &PropertyList::toXml, false},
                                         Format{"Binary", &PropertyList::toBinary, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyList, ReadsHandWrittenXml) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "<key>b</key><integer>-1</integer>\n"
        "<key>a</key><real>0.5</real>\n"
        "<key>c</key><date>2001-01-01T00:00:10Z</date>\n"
        "<key>d</key><data>AP8=</data>\n"
        "<key>e</key><true/>\n"
        "</dict></plist>\n";
    platform::PlistResult r = PropertyList::parse(xml);
    ASSERT_TRUE(r.ok()) << r.error;
    const PlistDictionary* d = r.value.dictionary();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->size(), 5u);
    // b comes before a in the text, and the order of the text is what counts.
    EXPECT_EQ((*d)[0].first, "b");
    EXPECT_EQ((*d)[1].first, "a");
    EXPECT_EQ(r.value["b"].integer(), -1);
    EXPECT_EQ(r.value["a"].real(), 0.5);
    // The property-list epoch, 2001-01-01, is 978307200 in Unix time; ten seconds later is
    // 978307210.
    EXPECT_EQ(r.value["c"].date(), PlistDate(std::chrono::seconds(978307210)));
    // AP8= is base64 for the two bytes 00 and ff.
    EXPECT_EQ(*r.value["d"].data(), (PlistData{0x00, 0xff}));
    EXPECT_EQ(r.value["e"].boolean(), true);
}

TEST(PropertyList, TypedReadsAnswerNoneForOtherKinds) {
    PlistValue v = sample();
    // Looking up an absent key gives a none value, so lookups can be chained without a check at
    // each step.
    EXPECT_TRUE(v["missing"].isNone());
    EXPECT_FALSE(v.contains("missing"));
    EXPECT_TRUE(v.contains("zebra"));
    // The fallback serves for a value of the wrong kind as well as for a missing key.
    EXPECT_EQ(v.textOr("minusOne", "fallback"), "fallback");
    EXPECT_EQ(v.textOr("zebra", "fallback"), "last letter first");
    EXPECT_EQ(v["text"].integer(), std::nullopt);
    EXPECT_EQ(v["minusOne"].real(), -1.0);  // an integer reads as a real
    // The conversion goes one way: an integer reads as a real, but -2.5 does not read as an
    // integer.
    EXPECT_EQ(v["real"].integer(), std::nullopt);
    EXPECT_TRUE(v["zebra"]["anything"].isNone());  // lookup in a non-dictionary
    // Text comes back as a pointer, so none is null here, while numbers come back as an optional.
    EXPECT_EQ(v["yes"].text(), nullptr);
}

// A labelled input that must be refused. The bytes are a std::string so that they may hold NULs.
struct BadInput {
    const char* name;
    std::string bytes;
};

TEST(PropertyList, MalformedInputIsAnErrorNotACrash) {
    std::string binary = PropertyList::toBinary(sample());
    // The cuts below subtract up to 32 from the size; on a shorter string that would wrap around
    // and the cases would no longer be what their labels say.
    ASSERT_GT(binary.size(), 40u);
    const BadInput cases[] = {
        {"empty", ""},
        {"plain text", "this is no property list"},
        {"unclosed xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x"},
        {"magic only", "bplist00"},
        {"truncated binary (header)", binary.substr(0, 12)},
        {"truncated binary (half)", binary.substr(0, binary.size() / 2)},
        {"truncated binary (trailer cut)", binary.substr(0, binary.size() - 10)},
        {"binary with zeroed trailer", binary.substr(0, binary.size() - 32) + std::string(32, '\0')},
    };
    for (const BadInput& c : cases) {
        platform::PlistResult r = PropertyList::parse(c.bytes);
        EXPECT_FALSE(r.ok()) << c.name;
        // A failed parse must not hand out a partly built value.
        EXPECT_TRUE(r.value.isNone()) << c.name;
    }
}

TEST(PropertyList, HostileNestingIsRefused) {
    // The elements are balanced and closed, so the depth is the only reason to refuse them. The
    // larger count would exhaust the stack of a parser that recursed once per level.
    for (int levels : {2000, 100000}) {
        std::string xml = "<plist version=\"1.0\">";
        for (int i = 0; i < levels; ++i) xml += "<array>";
        for (int i = 0; i < levels; ++i) xml += "</array>";
        xml += "</plist>";
        EXPECT_FALSE(PropertyList::parse(xml).ok()) << levels;
    }
}

TEST(PropertyList, MissingFileIsAnError) {
    testsupport::TempDir dir;
    platform::PlistResult r = PropertyList::readFile(dir / "nothing.plist");
    EXPECT_FALSE(r.ok());
    // The message has to name the file, as the caller may show nothing else.
    EXPECT_NE(r.error.find("nothing.plist"), std::string::npos) << r.error;
}

TEST(PropertyList, FolderIsAnError) {
    testsupport::TempDir dir;
    dir.mkdir("folder.plist");
    // On Linux a folder can be opened for reading, so a successful open alone does not prove that
    // there is a file to read.
    EXPECT_FALSE(PropertyList::readFile(dir / "folder.plist").ok());
}

TEST(PropertyList, MalformedFileNamesThePath) {
    testsupport::TempDir dir;
    std::string path = dir.write("broken.plist", "<plist><dict><key>x");
    platform::PlistResult r = PropertyList::readFile(path);
    EXPECT_FALSE(r.ok());
    // A parse error found while reading a file carries the path too, not only errors from opening
    // it.
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
}

TEST(PropertyList, FileOverTheCapIsRefused) {
    testsupport::TempDir dir;
    // A valid list, so that the cap alone decides between the two reads below.
    std::string xml = PropertyList::toXml(sample());
    std::string path = dir.write("big.plist", xml);
    EXPECT_TRUE(PropertyList::readFile(path, xml.size()).ok());  // exactly at the cap is fine
    EXPECT_FALSE(PropertyList::readFile(path, xml.size() - 1).ok());

    // The default cap, on a sparse file just over it: refused without reading it.
    std::string huge = dir.writeSized("huge.plist", static_cast<std::int64_t>(PropertyList::kMaxFileSize) + 1);
    platform::PlistResult r = PropertyList::readFile(huge);
    EXPECT_FALSE(r.ok());
    // The zeros of a sparse file would fail to parse anyway, so the wording is checked to prove
    // that the size was the reason.
    EXPECT_NE(r.error.find("larger"), std::string::npos) << r.error;
}

TEST(PropertyList, RootNeedNotBeADictionary) {
    testsupport::TempDir dir;
    PlistValue array(PlistArray{PlistValue("a"), PlistValue(2)});
    // Both writers have the same signature, so one loop covers both; the second round overwrites
    // the file of the first.
    for (auto write : {&PropertyList::toXml, &PropertyList::toBinary}) {
        std::string path = dir.write("array.plist", write(array));
        platform::PlistResult r = PropertyList::readFile(path);
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_TRUE(r.value.isArray());
        // Asking an array for a dictionary gives null, and looking up a key in it gives none, so
        // callers need not test the root's kind first.
        EXPECT_EQ(r.value.dictionary(), nullptr);
        EXPECT_TRUE(r.value["a"].isNone());
        EXPECT_EQ(r.value.array()->size(), 2u);
    }
    platform::PlistResult text = PropertyList::parse(PropertyList::toXml(PlistValue("only text")));
    ASSERT_TRUE(text.ok()) << text.error;
    EXPECT_EQ(*text.value.text(), "only text");
}

}  // namespace

namespace {

TEST(PropertyListFifo, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
    testsupport::TempDir dir;
    std::string path = dir / "Info.plist";
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a plain open
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    platform::PlistResult r = platform::PropertyList::readFile(path);
    EXPECT_FALSE(r.ok());
}

}  // namespace

namespace {

// Turns pairs of hex digits into bytes, so 3c6b becomes <k. An odd digit at the end is dropped,
// and a pair that does not start with a hex digit makes stoi throw.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Writes the lowest given number of bytes, highest first: 258 in three bytes gives 00 01 02.
// Higher bits are dropped silently, so the value must fit the width.
void appendBigEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

// A binary property list of the given objects (each its encoded bytes), the first the root;
// references and offsets take `width` bytes.
std::string binaryList(const std::vector<std::string>& objects, int width) {
    // The parts follow in the order magic, objects, offset table, trailer. An object refers to
    // another by its index in the vector, and the table turns that index into a position.
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        // Positions count from the start of the bytes, so the first object is at 8, right after
        // the magic.
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t table = out.size();
    for (std::uint64_t offset : offsets) appendBigEndian(out, offset, width);
    // The trailer is 32 bytes: 6 zeros, the two widths at one byte each, then the object count,
    // the index of the root and the position of the table at 8 bytes each.
    out += std::string(6, '\0');
    out.push_back(static_cast<char>(width));
    out.push_back(static_cast<char>(width));
    appendBigEndian(out, objects.size(), 8);
    // Index 0 makes the first object the root.
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// Encodes a single date as the root: the marker byte 0x33, then the bits of a double, highest byte
// first. The number is seconds since 2001-01-01 UTC.
std::string binaryDate(double seconds) {
    std::uint64_t bits = 0;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &seconds, sizeof bits);
    std::string object = "\x33";
    appendBigEndian(object, bits, 8);
    return binaryList({object}, 1);
}

// Runs the body on a thread with a 1 MiB stack and waits for it.
void onSmallStack(const std::function<void()>& body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1u << 20), 0);
    pthread_t thread;
    // Captures nothing, so it converts to the plain function pointer that pthread_create wants;
    // the body travels through the argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const_cast only gets the pointer through the void* parameter. The thread casts it back
    // to const and does not change the body.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    // The body is a reference to the caller's object, so the thread has to end before this
    // returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(PropertyListHostile, AKeyOrTextHoldingANulIsMalformedNotAnAbort) {
    // Literals holding a NUL are given with a length, since a std::string built from a bare
    // literal stops at the first NUL. In the binary text case the marker 0x56 announces six
    // characters, Phone and the NUL.
    const BadInput cases[] = {
        {"xml key", fromHex("3c6b65793e003c2f6b65793e")},
        {"xml text", std::string("<plist version=\"1.0\"><string>Phone\0</string></plist>", 49)},
        {"xml key in a dictionary", std::string("<plist><dict><key>a\0b</key><true/></dict></plist>", 49)},
        {"binary key",
         fromHex("62706c6973743030d1010262006100001001080b100000000000000101000000000000000300000000000000000000000000000012")},
        {"binary text", binaryList({std::string("\x56Phone\0", 7)}, 1)},
        {"binary utf-16 text", binaryList({std::string("\x62\0P\0\0", 5)}, 1)},
    };
    for (const BadInput& c : cases) {
        platform::PlistResult r = PropertyList::parse(c.bytes);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.value.isNone()) << c.name;
    }
    // The same text without the NUL reads.
    platform::PlistResult good = PropertyList::parse(binaryList({"\x55Phone"}, 1));
    // The marker 0x55 announces five characters instead of six. That this reads shows that
    // binaryList builds well-formed lists, so the refusal of the longer text is due to its NUL.
    ASSERT_TRUE(good.ok()) << good.error;
    EXPECT_EQ(*good.value.text(), "Phone");
}

TEST(PropertyListHostile, DeepBinaryNestingIsRefusedBeforeTheLibraryRecurses) {
    // 100,000 one-element arrays, each holding the next: about 700 KB.
    constexpr int levels = 100000;
    // Object i is an array whose one element is object i + 1, and the last object is an integer
    // that ends the chain. Indices up to 100,000 do not fit in two bytes, hence references of
    // three.
    std::vector<std::string> objects;
    for (int i = 0; i < levels; ++i) {
        std::string array = "\xa1";
        appendBigEndian(array, static_cast<std::uint64_t>(i + 1), 3);
        objects.push_back(array);
    }
    // The length is given because the second byte is a NUL.
    objects.push_back(std::string("\x10\x00", 2));
    platform::PlistResult r = PropertyList::parse(binaryList(objects, 3));
    EXPECT_FALSE(r.ok());

    // Chains of 250 levels, each ending in the top of the one before and all listed in the
    // root: each chain is shallow when first met, but the last nests 30,000 deep (1.8 million
    // nodes once copied out). Read on a thread with a 1 MiB stack, as a worker might.
    constexpr int chains = 120, length = 250;
    // Index 0 is the root, chain c takes the 250 places from 1 + 250 * c, and the integer that
    // ends it all is at 30001.
    std::vector<std::string> chained(1 + chains * length + 1);
    chained[0] = "\xaf\x11";  // the root: an array of every chain's top
    appendBigEndian(chained[0], chains, 2);
    for (int c = 0; c < chains; ++c) {
        const int top = 1 + c * length;
        appendBigEndian(chained[0], static_cast<std::uint64_t>(top), 3);
        for (int k = 0; k < length; ++k) {
            // Inside a chain the next object is simply the following one. The end of chain 0
            // points to the integer and the end of any other chain to the top of the chain before:
            // chain 1 starts at 251, and its last object, 500, points to 1.
            const int next = k + 1 < length ? top + k + 1 : (c == 0 ? 1 + chains * length : top - length);
            std::string array = "\xa1";
            appendBigEndian(array, static_cast<std::uint64_t>(next), 3);
            chained[static_cast<std::size_t>(top + k)] = array;
        }
    }
    chained.back() = std::string("\x10\x00", 2);
    const std::string bytes = binaryList(chained, 3);
    // Starts false, so the test also fails if the thread could not be started and the body did not
    // run.
    bool refused = false;
    onSmallStack([&] { refused = !PropertyList::parse(bytes).ok(); });
    EXPECT_TRUE(refused);

    // Two hundred levels are fine.
    objects.erase(objects.begin(), objects.end() - 201);
    // The 201 objects kept still hold references to their old indices, so the first 200 are
    // rewritten to point to the next one. The last is still the integer, now at index 200.
    for (int i = 0; i < 200; ++i) {
        std::string array = "\xa1";
        appendBigEndian(array, static_cast<std::uint64_t>(i + 1), 3);
        objects[static_cast<std::size_t>(i)] = array;
    }
    platform::PlistResult shallow = PropertyList::parse(binaryList(objects, 3));
    EXPECT_TRUE(shallow.ok()) << shallow.error;
}

TEST(PropertyListHostile, CyclesAndSharedObjectsThatExplodeAreRefused) {
    // An array holding itself.
    EXPECT_FALSE(PropertyList::parse(binaryList({"\xa1\x00"}, 1)).ok());
    // Forty levels of two references to the next level: 2^40 nodes once copied out.
    std::vector<std::string> objects;
    // Object i holds the next object twice, so every level doubles the number of nodes while the
    // input stays at about 200 bytes. Neither its size nor its depth of forty gives the problem
    // away.
    for (int i = 0; i < 40; ++i) objects.push_back(std::string("\xa2") + char(i + 1) + char(i + 1));
    // The boolean true, at index 40, ends the chain.
    objects.push_back("\x09");
    EXPECT_FALSE(PropertyList::parse(binaryList(objects, 1)).ok());
    // A shared value a few times over is ordinary.
    platform::PlistResult shared = PropertyList::parse(binaryList({"\xa3\x01\x01\x01", "\x51x"}, 1));
    ASSERT_TRUE(shared.ok()) << shared.error;
    // Object 1 is stored once and referred to three times; the array still reads as three
    // elements.
    EXPECT_EQ(shared.value.array()->size(), 3u);
}

TEST(PropertyListHostile, DatesOutsideTheRepresentableRangeAreMalformed) {
    // NaN fails every ordered comparison, so a range check written the wrong way round would let
    // it through. HUGE_VAL is infinity. 3e9 seconds is about 95 years either side of 2001, and is
    // expected to be refused as well.
    for (double seconds : {std::nan(""), 1e300, -1e300, HUGE_VAL, -HUGE_VAL, 3e9, -3e9}) {
        platform::PlistResult r = PropertyList::parse(binaryDate(seconds));
        EXPECT_FALSE(r.ok()) << seconds;
    }
    // Pairs a stored date, in seconds from 2001, with the same moment in microseconds from 1970:
    // 12.25 + 978307200 gives 978307212250000. The negative case checks a fraction before the
    // epoch.
    struct Good {
        double seconds;
        std::int64_t unixMicroseconds;
    };
    for (Good g : {Good{12.25, 978307212250000}, Good{-1.5, 978307198500000}, Good{0, 978307200000000}}) {
        platform::PlistResult r = PropertyList::parse(binaryDate(g.seconds));
        ASSERT_TRUE(r.ok()) << g.seconds << ": " << r.error;
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(r.value.date()->time_since_epoch());
        EXPECT_EQ(us.count(), g.unixMicroseconds) << g.seconds;
    }
}

TEST(PropertyListHostile, TextThatIsNoUtf8IsNotWrittenAsBinary) {
    // In turn: a byte that UTF-8 does not use, Latin-1 text, a lead byte with nothing after it, an
    // encoded surrogate, and a five-byte sequence. The second literal is split because the hex
    // escape would otherwise take in the letter e.
    const std::string bad[] = {"\xff", "Gr\xfc\xdf" "e", "\xc3", "\xed\xa0\x80", "ok\xf8\x88\x80\x80\x80"};
    for (const std::string& text : bad) {
        EXPECT_EQ(PropertyList::toBinary(PlistValue(text)), "") << text;
        // Bad text is refused as a key and inside an array too, and one bad string voids the whole
        // output, not just its own entry.
        EXPECT_EQ(PropertyList::toBinary(PlistValue(PlistDictionary{{text, PlistValue(1)}})), "") << text;
        EXPECT_EQ(PropertyList::toBinary(PlistValue(PlistArray{PlistValue("fine"), PlistValue(text)})), "") << text;
    }
    // Text with a NUL can't be written in either form.
    EXPECT_EQ(PropertyList::toXml(PlistValue(std::string("a\0b", 3))), "");
    // The byte counts keep the b after the NUL in the string; without them the text would be a
    // plain, writable a.
    EXPECT_EQ(PropertyList::toBinary(PlistValue(std::string("a\0b", 3))), "");
    // Every valid text reads back, characters outside the basic plane included.
    for (const std::string text : {"Grüße", "\xf0\x9f\x93\xb1 Phone", "\xe2\x82\xac", ""}) {
        std::string bytes = PropertyList::toBinary(PlistValue(text));
        // Even the empty text encodes to some bytes, so an empty result can only mean failure.
        ASSERT_FALSE(bytes.empty()) << text;
        platform::PlistResult r = PropertyList::parse(bytes);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error;
        EXPECT_EQ(*r.value.text(), text);
    }
}

// The user's number locale as Qt sets it for the process: German, with a decimal comma.
// Generated into a temporary folder when the system has no such locale.
class GermanNumbers {
public:
    // Tries the system's own German locale first and generates one only if that fails. Nothing is
    // reported from here: if both ways fail the old locale stays, and active tells the test to
    // skip.
    GermanNumbers() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // Copied at once, because the string from setlocale may be overwritten by the next call.
        previous_ = current ? current : "C";
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
        if (std::system(("localedef -i de_DE -f UTF-8 " + dir_.path() + "/de_DE.UTF-8 >/dev/null 2>&1").c_str()) != 0)
            return;
        // LOCPATH tells the C library where to look for locales, so it has to be set before the
        // second attempt.
        locpath_.set("LOCPATH", dir_.path());
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // Runs before the members are destroyed, so the old locale is back while the generated folder
    // still exists.
    ~GermanNumbers() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    // Asks for the decimal point really in force instead of trusting that setlocale worked.
    bool active() const { return std::string(std::localeconv()->decimal_point) == ","; }

private:
    // Declared before locpath_ and so destroyed after it.
    testsupport::TempDir dir_;
    testsupport::ScopedEnv locpath_;
    std::string previous_;
};

TEST(PropertyListLocale, RealsReadAndWriteWithAPointUnderAGermanLocale) {
    // Must stay in scope for the whole test, since its destructor puts the old number locale back.
    GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale (install the locales package to run this)";
    ASSERT_EQ(std::strtod("12,5", nullptr), 12.5);  // the process really reads commas now

    const std::string xml = "<plist version=\"1.0\"><array><real>12.5</real><real>0.25</real><real>-1e3</real>"
                            "<real>3</real></array></plist>";
    platform::PlistResult r = PropertyList::parse(xml);
    ASSERT_TRUE(r.ok()) << r.error;
    const PlistArray& a = *r.value.array();
    ASSERT_EQ(a.size(), 4u);
    // A conversion that followed the locale would stop at the point and give 12 here and 0 for the
    // next element.
    EXPECT_EQ(a[0].real(), 12.5);
    EXPECT_EQ(a[1].real(), 0.25);
    EXPECT_EQ(a[2].real(), -1000.0);
    EXPECT_EQ(a[3].real(), 3.0);

    // Written and read back, the numbers stay.
    platform::PlistResult back = PropertyList::parse(PropertyList::toXml(PlistValue(PlistArray{PlistValue(0.75)})));
    ASSERT_TRUE(back.ok()) << back.error;
    // A writer that followed the locale would put 0,75 into the XML, which the reader must not be
    // relied on to accept.
    EXPECT_EQ((*back.value.array())[0].real(), 0.75);
}

}  // namespace
