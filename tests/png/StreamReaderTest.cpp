// SPDX-License-Identifier: MIT
// The buffered big-endian reader under the PNG reader: reads across buffer refills, quiet ends,
// block reads and skips of file and memory streams, and the progress arithmetic.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "png/Gldstream.h"
#include "support/TempDir.h"

namespace zorvik::test {
namespace {

// Runs small read scripts inside the reader's own load call. Probe overrides ReadStream to call a
// function supplied by the test, so the script sees the reader just as a format decoder would,
// after LoadFromStream has set it up. OverBothStreams repeats a script on a file and on a memory
// stream, which must behave alike. Expected values come from Pattern, and positions are worked out
// from the bytes consumed. The last tests drive Probe directly to look at empty input, the
// MacBinary header and progress reports.
class Probe : public TGLDCustomReadStream {
public:
    std::function<void(Probe&)> body;
    // Tells a script that ran from one that was skipped; without it, expectations inside an
    // uncalled body would pass unnoticed.
    bool ran = false;

    using TGLDCustomReadStream::DoCallBack;
    using TGLDCustomReadStream::EndCallBack;
    using TGLDCustomReadStream::SetCallBackParam;
    using TGLDCustomReadStream::StartCallBack;

protected:
    void ReadStream() override {
        ran = true;
        if (body) body(*this);
    }
};

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    // The i >> 8 term keeps the bytes from repeating every 256: index 0 holds 1 and index 256
    // holds 2, so a read that is off by 256 is noticed.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + 1);
    return v;
}

// The caller must leave four bytes from i onwards. Widening to 32 bits first keeps the shift by 24
// out of the sign bit of int.
uint32_t BigEndianAt(const std::vector<uint8_t>& v, size_t i) {
    return (uint32_t{v[i]} << 24) | (uint32_t{v[i + 1]} << 16) | (uint32_t{v[i + 2]} << 8) |
           v[i + 3];
}

// Runs body over the bytes once through a file stream and once in place from memory.
void OverBothStreams(const std::vector<uint8_t>& bytes, const std::function<void(Probe&)>& body,
                     const std::function<void(TStream&)>& after = {}) {
    // Declared outside the loop so that the file stream is destroyed before the directory object
    // is.
    TempDir dir;
    WriteFileBytes(dir.File("data"), bytes);
    for (const bool file : {true, false}) {
        SCOPED_TRACE(file ? "file stream" : "memory stream");
        std::unique_ptr<TStream> stream;
        if (file)
            stream = std::make_unique<TFileStream>(dir.File("data"));
        else
            stream = std::make_unique<TMemoryStream>(bytes.data(), bytes.size());
        Bitmap target;
        Probe probe;
        // Turns off MacBinary detection so that offsets in the scripts count from byte 0 whatever
        // the test data looks like.
        probe.FMacBinary = false;
        probe.body = body;
        probe.LoadFromStream(target, *stream, 0);
        EXPECT_TRUE(probe.ran);
        if (after) after(*stream);
    }
}

TEST(StreamReader, ValuesStraddlingARefillMatchTheBytes) {
    // 65,538 bytes: the dword at 65,534 straddles the first buffer and the last, short refill.
    const std::vector<uint8_t> bytes = Pattern(65538);
    OverBothStreams(bytes, [&](Probe& p) {
        EXPECT_EQ(p.ReadMDword(), BigEndianAt(bytes, 0));
        EXPECT_EQ(p.ReadMWord(), (bytes[4] << 8) | bytes[5]);
        // Six bytes have been consumed, so this skip lands on 65,534 and the next dword takes the
        // final four bytes.
        p.ReadSkipByte(65534 - 6);
        EXPECT_EQ(p.ReadMDword(), BigEndianAt(bytes, 65534));
        // Consuming the last byte doesn't set the end flag; the failed read after it does.
        EXPECT_FALSE(p.EndOfData());
        EXPECT_EQ(p.Read1Byte(), 0);
        EXPECT_TRUE(p.EndOfData());
    });
}

TEST(StreamReader, ReadsPastTheEndCopyAndConsumeNothing) {
    const std::vector<uint8_t> bytes = Pattern(20);
    OverBothStreams(bytes, [&](Probe& p) {
        p.ReadSkipByte(17);
        EXPECT_EQ(p.ReadMDword(), 0u);  // 3 bytes left
        EXPECT_TRUE(p.EndOfData());
        // The failed dword leaves the position at 17, and although three bytes remain, the next
        // single-byte read still gives 0.
        EXPECT_EQ(p.Position(), 17);
        EXPECT_EQ(p.Read1Byte(), 0);  // the state lasts
    });
    OverBothStreams(bytes, [&](Probe& p) {
        p.ReadSkipByte(14);
        // The filler shows whether a short read copies the 6 available bytes: none of the 10 may
        // change.
        std::vector<uint8_t> dest(10, 0xAA);
        p.ReadByte(dest.data(), 10);  // 6 bytes left
        EXPECT_TRUE(p.EndOfData());
        EXPECT_EQ(dest, std::vector<uint8_t>(10, 0xAA));
    });
    OverBothStreams(bytes, [&](Probe& p) {
        uint8_t dest = 0;
        p.ReadByte(&dest, 0);  // an empty read stops
        // Stopping and reaching the end are separate states: the zero-length read sets only the
        // first, yet later reads return 0 as well.
        EXPECT_TRUE(p.Stopped());
        EXPECT_FALSE(p.EndOfData());
        EXPECT_EQ(p.Read1Byte(), 0);
    });
}

TEST(StreamReader, LargeBlocksAndSkipsAndTheFinalPosition) {
    const std::vector<uint8_t> bytes = Pattern(400000);
    OverBothStreams(
        bytes,
        [&](Probe& p) {
            p.ReadSkipByte(5);
            std::vector<uint8_t> dest(200000);
            p.ReadByte(dest.data(), 200000);
            EXPECT_EQ(dest, std::vector<uint8_t>(bytes.begin() + 5, bytes.begin() + 200005));
            p.ReadSkipByte(100000);  // beyond the buffer: a seek
            EXPECT_EQ(p.ReadMDword(), BigEndianAt(bytes, 300005));
            // 5 + 200,000 + 100,000 + 4 bytes were consumed. The callback below expects the same
            // position of the stream itself, so bytes buffered ahead must not count.
            EXPECT_EQ(p.Position(), 300009);
        },
        [](TStream& s) { EXPECT_EQ(s.Position(), 300009); });
}

TEST(StreamReader, EmptyDataRunsNothing) {
    TMemoryStream empty(nullptr, 0);
    Bitmap target(2, 2, 8);
    Probe probe;
    probe.LoadFromStream(target, empty, 0);
    EXPECT_FALSE(probe.ran);
    EXPECT_TRUE(probe.EndOfData());
    EXPECT_EQ(target.Width(), 2);

    const std::vector<uint8_t> bytes = Pattern(50);
    TMemoryStream atEnd(bytes.data(), bytes.size());
    // Data exists but none of it lies after the current position, which has to count as empty too.
    atEnd.Seek(50);
    probe.LoadFromStream(target, atEnd, 0);
    EXPECT_FALSE(probe.ran);
}

TEST(StreamReader, MacBinaryHeaderNeedsMoreThan128Bytes) {
    for (const size_t size : {size_t{128}, size_t{129}}) {
        std::vector<uint8_t> bytes = Pattern(size);
        // Zeros at offsets 0 and 74 make the data pass for a MacBinary header. With 129 bytes the
        // first 128 are skipped and bytes[128], which is 129, is read; with 128 bytes nothing is
        // skipped and the zero at the start is read.
        bytes[0] = 0;
        bytes[74] = 0;
        TMemoryStream stream(bytes.data(), bytes.size());
        Bitmap target;
        Probe probe;
        // Differs from both expected results, so a body that never ran can't be mistaken for a
        // correct read.
        uint8_t first = 0xFF;
        probe.body = [&](Probe& p) { first = p.Read1Byte(); };
        probe.LoadFromStream(target, stream, 0);
        EXPECT_EQ(first, size == 129 ? bytes[128] : 0) << size;
        EXPECT_EQ(stream.Position(), size == 129 ? 129 : 1);
    }
}

TEST(StreamReader, ProgressStagesShareTheScale) {
    const std::vector<uint8_t> bytes = Pattern(1000);
    TMemoryStream stream(bytes.data(), bytes.size());
    Bitmap target;
    std::vector<int> reports;
    target.OnProgress = [&](ProgressStage, int percent) { reports.push_back(percent); };
    Probe probe;
    probe.body = [](Probe& p) {
        p.StartCallBack();
        p.SetCallBackParam(0, 0, 30);  // by bytes: 29 %
        p.ReadSkipByte(1000);
        p.DoCallBack(0);
        p.SetCallBackParam(1, 10, 98);  // by count: 68 % of the remaining 70
        for (int i = 1; i <= 10; ++i) p.DoCallBack(i);
        p.SetCallBackParam(0, 0, 0);  // the rest: 2 %
        p.DoCallBack(0);
        p.EndCallBack();
    };
    probe.LoadFromStream(target, stream, 0);
    // Fatal because the checks below index from both ends, and size() - 2 would wrap on a short
    // list.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports[0], 0);
    EXPECT_EQ(reports[1], 29);
    // The first stage ends at 29 and the second adds 68, so 97 is the last report before 100.
    EXPECT_EQ(reports[reports.size() - 2], 97);
    EXPECT_EQ(reports.back(), 100);
    // Strictly rising values also mean that a percentage is not reported twice, even though
    // DoCallBack runs more often than the value changes.
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i], reports[i - 1]);
}

}  // namespace
}  // namespace zorvik::test
