// SPDX-License-Identifier: MIT
// Reading ahead on threads within a memory budget, and keeping only what is drawn, change nothing
// a run produces: the same sheets, pages, done lines and callbacks in the same order, for one
// thread or four, a roomy budget or a tiny one, and the same as reading every picture whole,
// with photos shown as their files ask (upright, colour profiles, alpha) and without.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "SampleFiles.h"
#include "reading/LoadPicture.h"
#include "sheets/SheetMaker.h"
#include "support/JpegFixtures.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder, by name, with its bytes.
std::vector<std::pair<std::string, std::string>> Folder(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.emplace_back(entry.path().filename().string(), FileText(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

test::JpegFixture Gradient(int width, int height, int components, J_COLOR_SPACE space) {
    test::JpegFixture f;
    f.width = width;
    f.height = height;
    f.components = components;
    f.inSpace = space;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                f.samples.push_back(
                    static_cast<uint8_t>((x * 7 + y * 3 * (c + 1) + (x ^ y)) & 255));
    return f;
}

// A wide-gamut RGB profile, to tag pictures with.
test::Bytes WideGamutProfile() {
    cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    test::Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// The mixed list: JPEG of every kind the decoder treats apart, PNG with a transparent colour or
// an alpha channel, BMP, pictures with an Exif orientation or a colour profile, a missing file
// and corrupt ones, in an order that puts failures next to pictures.
StringList MakePictures(const TempDir& dir) {
    StringList names;
    auto jpeg = [&](const std::string& name, test::JpegFixture f) {
        test::WriteFileBytes(dir.File(name), test::EncodeJpeg(f));
        names.push_back(dir.File(name));
    };
    jpeg("baseline.jpg", Gradient(613, 407, 3, JCS_RGB));
    test::JpegFixture progressive = Gradient(389, 577, 3, JCS_RGB);
    progressive.progressive = true;
    jpeg("progressive.jpg", progressive);
    names.push_back(dir.File("missing.jpg"));
    jpeg("grey.jpg", Gradient(301, 211, 1, JCS_GRAYSCALE));
    test::JpegFixture cmyk = Gradient(150, 97, 4, JCS_CMYK);
    cmyk.fileSpace = JCS_YCCK;
    jpeg("cmyk.jpg", cmyk);
    test::WriteFileBytes(dir.File("corrupt.jpg"), test::Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1});
    names.push_back(dir.File("corrupt.jpg"));
    samples::WritePng(dir.File("keyed.png"), samples::MakePicture(230, 170, 3),
                      samples::DiscColor(3));
    names.push_back(dir.File("keyed.png"));
    samples::WriteBmp(dir.File("picture.bmp"), samples::MakePicture(97, 131, 5));
    names.push_back(dir.File("picture.bmp"));
    test::WriteFileBytes(dir.File("corrupt.png"), test::Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    names.push_back(dir.File("corrupt.png"));
    jpeg("wide.jpg", Gradient(1000, 3, 3, JCS_RGB));
    test::JpegFixture f444 = Gradient(55, 333, 3, JCS_RGB);
    f444.lumaH = f444.lumaV = 1;
    jpeg("tall444.jpg", f444);
    const test::Bytes turned = test::WithSegment(test::EncodeJpeg(Gradient(211, 97, 3, JCS_RGB)),
                                                 0xE1, test::ExifSegment(test::ExifBlock(6)));
    test::WriteFileBytes(dir.File("turned.jpg"), turned);
    names.push_back(dir.File("turned.jpg"));
    test::Bytes rgba;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 90,
                                     static_cast<uint8_t>((x + y) * 3)});
    const test::Bytes alpha = test::WithPngChunks(
        test::MakePng(130, 90, 6, rgba),
        {{"iCCP", test::IccpChunk(WideGamutProfile())}, {"eXIf", test::ExifBlock(7)}});
    test::WriteFileBytes(dir.File("alpha.png"), alpha);
    names.push_back(dir.File("alpha.png"));
    test::WriteFileBytes(dir.File("tagged.jpg"),
                         test::WithIccSegments(test::EncodeJpeg(Gradient(120, 160, 3, JCS_RGB)),
                                               WideGamutProfile(), 1000));
    names.push_back(dir.File("tagged.jpg"));
    test::WriteFileBytes(dir.File("corrupt2.jpg"), test::Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 9});
    names.push_back(dir.File("corrupt2.jpg"));
    // Enough for four sheets of 2 x 2.
    return names;
}

struct RunRecord {
    std::vector<std::string> events;  // every callback, in order, with its arguments
    std::vector<std::pair<std::string, std::string>> files;
    StringList doneLines;
};

// Make with the built-in readers; whole: every picture read whole (the engine samples it).
// look: photos shown as their files ask (the default), else as stored.
RunRecord MakeRun(const StringList& pictures, const std::string& out, int jobs, int memoryMiB,
                  bool whole, bool smooth = false, bool look = true) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    TSheetOptions options;
    options.divX = 2;
    options.divY = 2;
    options.space = 1;
    options.makeHtml = true;
    options.prefix = "P";
    options.outputFolder = out + "/";
    options.jobs = jobs;
    options.memoryMiB = memoryMiB;
    options.smooth = smooth;
    options.autoOrient = options.colorManage = options.blendAlpha = look;
    options.backgroundColor = RGBColor(30, 120, 60);
    RunRecord run;
    std::mutex mutex;  // callbacks must come on the engine's thread; the lock only guards the test
    TSheetCallbacks callbacks;
    callbacks.progress = [&](int position, int maximum) {
        const std::lock_guard lock(mutex);
        run.events.push_back("progress " + std::to_string(position) + "/" +
                             std::to_string(maximum));
    };
    callbacks.placed = [&](const TPictureRead& read, const TFitBounds& f, const std::string& name) {
        const Bitmap& picture = read.picture;
        const std::lock_guard lock(mutex);
        run.events.push_back("placed " + std::filesystem::path(name).filename().string() + " " +
                             std::to_string(f.left) + "," + std::to_string(f.top) + "," +
                             std::to_string(f.width) + "," + std::to_string(f.height) + " " +
                             std::to_string(picture.Width()) + "x" +
                             std::to_string(picture.Height()));
    };
    callbacks.status = [&](const std::string& text) {
        const std::lock_guard lock(mutex);
        run.events.push_back("status " + text);
    };
    callbacks.sheetDone = [&](const std::string& line, const TSheetRecord&) {
        const std::lock_guard lock(mutex);
        run.events.push_back("done " + line);
    };
    PictureLoader loader = [whole](const std::string& name, const TSampling& request) {
        if (!whole) return ReadPicture(name, nullptr, request);
        // Whole: the same look, but no sampling asked of the reader.
        TSampling lookOnly;
        lookOnly.look = request.look;
        TPictureRead read = ReadPicture(name, nullptr, lookOnly);
        if (read.Failed()) return read;
        return PictureAsAsked(std::move(read.picture), request);
    };
    TSheetMaker maker(options, pictures, loader, callbacks);
    const TMakeResult result = maker.Make();
    EXPECT_TRUE(result.completed) << result.error;
    run.doneLines = result.doneLines;
    run.files = Folder(out);
    return run;
}

void ExpectSame(const RunRecord& a, const RunRecord& b, const std::string& what) {
    EXPECT_EQ(a.events, b.events) << what;
    EXPECT_EQ(a.doneLines, b.doneLines) << what;
    ASSERT_EQ(a.files.size(), b.files.size()) << what;
    for (size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_EQ(a.files[i].first, b.files[i].first) << what;
        EXPECT_TRUE(a.files[i].second == b.files[i].second) << what << ": " << a.files[i].first;
    }
}

class ParallelReadingTest : public testing::TestWithParam<bool> {};

TEST_P(ParallelReadingTest, SheetsPagesAndCallbacksDoNotDependOnThreadsBudgetOrSampling) {
    const bool look = GetParam();
    TempDir dir;
    const StringList pictures = MakePictures(dir);
    const RunRecord reference = MakeRun(pictures, dir.File("whole"), 1, 256, true, false, look);
    ASSERT_EQ(reference.doneLines.size(), 4u);
    ASSERT_EQ(reference.files.size(), 8u);  // four sheets, four pages
    ExpectSame(reference, MakeRun(pictures, dir.File("one"), 1, 256, false, false, look),
               "one job");
    ExpectSame(reference, MakeRun(pictures, dir.File("four"), 4, 256, false, false, look),
               "four jobs");
    ExpectSame(reference, MakeRun(pictures, dir.File("tiny"), 4, 1, false, false, look),
               "tiny budget");
    ExpectSame(reference, MakeRun(pictures, dir.File("many"), 16, 1, true, false, look),
               "whole, 16 jobs");
}

INSTANTIATE_TEST_SUITE_P(ShownAsAskedOrAsStored, ParallelReadingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "ShownAsAsked" : "AsStored");
                         });

TEST(ParallelReading, ShowingPhotosAsAskedChangesTheSheetsWithTagsAndAlphaOnly) {
    TempDir dir;
    const StringList pictures = MakePictures(dir);
    const RunRecord asked = MakeRun(pictures, dir.File("asked"), 2, 256, false, false, true);
    const RunRecord stored = MakeRun(pictures, dir.File("stored"), 2, 256, false, false, false);
    // Sheet 0 holds only untagged pictures without alpha; the last sheet holds the others.
    ASSERT_EQ(asked.files[1].first, "P-00000.jpg");
    EXPECT_TRUE(asked.files[1].second == stored.files[1].second);
    ASSERT_EQ(asked.files[7].first, "P-00003.jpg");
    EXPECT_FALSE(asked.files[7].second == stored.files[7].second);
    // The turned photo (stored 211 x 97) is placed upright: taller than wide.
    const auto drawnSize = [](const RunRecord& run) {
        const auto placed = std::find_if(run.events.begin(), run.events.end(), [](const auto& e) {
            return e.rfind("placed turned.jpg", 0) == 0;
        });
        EXPECT_NE(placed, run.events.end());
        if (placed == run.events.end()) return std::pair{0, 0};
        const std::string size = placed->substr(placed->rfind(' ') + 1);
        return std::pair{std::stoi(size), std::stoi(size.substr(size.find('x') + 1))};
    };
    const auto [askedWidth, askedHeight] = drawnSize(asked);
    const auto [storedWidth, storedHeight] = drawnSize(stored);
    EXPECT_GT(askedHeight, askedWidth);
    EXPECT_GT(storedWidth, storedHeight);
}

TEST(ParallelReading, SmoothRunsAreTheSameForAnyNumberOfThreads) {
    TempDir dir;
    const StringList pictures = MakePictures(dir);
    const RunRecord one = MakeRun(pictures, dir.File("one"), 1, 256, false, true);
    ExpectSame(one, MakeRun(pictures, dir.File("four"), 4, 1, false, true), "smooth, four jobs");
    ExpectSame(MakeRun(pictures, dir.File("one-stored"), 1, 256, false, true, false),
               MakeRun(pictures, dir.File("four-stored"), 4, 1, false, true, false),
               "smooth, as stored, four jobs");
    // Smooth draws other pixels than the nearest rule.
    const RunRecord nearest = MakeRun(pictures, dir.File("nearest"), 1, 256, false, false);
    ASSERT_EQ(one.files[1].first, "P-00000.jpg");
    EXPECT_NE(one.files[1].second, nearest.files[1].second);
}

}  // namespace
}  // namespace zorvik
