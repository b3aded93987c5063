// SPDX-License-Identifier: MIT
#include "platform/SrgbProfile.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace zorvik {

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr size_t kTagEntryBytes = 12;
constexpr int kCurvePoints = 256;

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v >> 16);
    PutU16(out, v & 0xFFFF);
}

void PutSignature(std::vector<uint8_t>& out, std::string_view four) {
    out.insert(out.end(), four.begin(), four.end());
}

// s15Fixed16Number, rounded to the nearest step.
void PutFixed(std::vector<uint8_t>& out, double v) {
    PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536.0))));
}

void SetU32At(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v >> 24);
    out[at + 1] = static_cast<uint8_t>(v >> 16);
    out[at + 2] = static_cast<uint8_t>(v >> 8);
    out[at + 3] = static_cast<uint8_t>(v);
}

std::vector<uint8_t> XyzTag(double x, double y, double z) {
    std::vector<uint8_t> tag;
    PutSignature(tag, "XYZ ");
    PutU32(tag, 0);
    PutFixed(tag, x);
    PutFixed(tag, y);
    PutFixed(tag, z);
    return tag;
}

// textDescriptionType: the ASCII text, no Unicode or ScriptCode text.
std::vector<uint8_t> DescriptionTag(std::string_view text) {
    std::vector<uint8_t> tag;
    PutSignature(tag, "desc");
    PutU32(tag, 0);
    PutU32(tag, static_cast<uint32_t>(text.size() + 1));
    tag.insert(tag.end(), text.begin(), text.end());
    tag.push_back(0);
    PutU32(tag, 0);                // Unicode language
    PutU32(tag, 0);                // Unicode count
    PutU16(tag, 0);                // ScriptCode code
    tag.push_back(0);              // ScriptCode count
    tag.insert(tag.end(), 67, 0);  // ScriptCode text
    return tag;
}

std::vector<uint8_t> TextTag(std::string_view text) {
    std::vector<uint8_t> tag;
    PutSignature(tag, "text");
    PutU32(tag, 0);
    tag.insert(tag.end(), text.begin(), text.end());
    tag.push_back(0);
    return tag;
}

// The sRGB tone curve (encoded value to linear light), sampled at evenly spaced points; viewers
// interpolate between them, which is far finer than 8-bit steps.
std::vector<uint8_t> CurveTag() {
    std::vector<uint8_t> tag;
    PutSignature(tag, "curv");
    PutU32(tag, 0);
    PutU32(tag, kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        const double v = static_cast<double>(i) / (kCurvePoints - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        PutU16(tag, static_cast<uint32_t>(std::lround(linear * 65535.0)));
    }
    return tag;
}

std::vector<uint8_t> BuildProfile() {
    struct Tag {
        std::string_view signature;
        int data;  // index into datas; tags may share one
    };
    // The sRGB primaries adapted from D65 to the D50 connection space (Bradford).
    const std::vector<std::vector<uint8_t>> datas = {
        DescriptionTag("sRGB"),
        TextTag("No copyright, use freely"),
        XyzTag(0.9642, 1.0, 0.8249),
        XyzTag(0.4360747, 0.2225045, 0.0139322),
        XyzTag(0.3850649, 0.7168786, 0.0971045),
        XyzTag(0.1430804, 0.0606169, 0.7141733),
        CurveTag(),
    };
    const Tag tags[] = {{"desc", 0}, {"cprt", 1}, {"wtpt", 2}, {"rXYZ", 3}, {"gXYZ", 4},
                        {"bXYZ", 5}, {"rTRC", 6}, {"gTRC", 6}, {"bTRC", 6}};
    const size_t tagCount = std::size(tags);

    std::vector<uint8_t> out(kHeaderBytes, 0);
    PutU32(out, static_cast<uint32_t>(tagCount));
    const size_t tableAt = out.size();
    out.resize(tableAt + tagCount * kTagEntryBytes, 0);
    std::vector<size_t> offsets;
    for (const std::vector<uint8_t>& data : datas) {
        out.resize((out.size() + 3) & ~size_t{3}, 0);  // every tag starts on 4 bytes
        offsets.push_back(out.size());
        out.insert(out.end(), data.begin(), data.end());
    }
    out.resize((out.size() + 3) & ~size_t{3}, 0);
    for (size_t i = 0; i < tagCount; ++i) {
        const size_t entry = tableAt + i * kTagEntryBytes;
        const auto index = static_cast<size_t>(tags[i].data);
        std::copy(tags[i].signature.begin(), tags[i].signature.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(entry));
        SetU32At(out, entry + 4, static_cast<uint32_t>(offsets[index]));
        SetU32At(out, entry + 8, static_cast<uint32_t>(datas[index].size()));
    }

    // The header. The date is fixed, so the profile's bytes never change.
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(out.size()));
    PutU32(header, 0);           // preferred colour management module: none
    PutU32(header, 0x02100000);  // version 2.1
    PutSignature(header, "mntr");
    PutSignature(header, "RGB ");
    PutSignature(header, "XYZ ");
    for (const uint32_t part : {2026u, 1u, 1u, 0u, 0u, 0u}) PutU16(header, part);
    PutSignature(header, "acsp");
    header.resize(64, 0);      // platform, flags, device maker, model and attributes: none
    PutU32(header, 0);         // perceptual intent
    PutFixed(header, 0.9642);  // the connection space's illuminant, D50
    PutFixed(header, 1.0);
    PutFixed(header, 0.8249);
    std::copy(header.begin(), header.end(), out.begin());
    return out;
}

}  // namespace

std::span<const uint8_t> SrgbIccProfile() {
    static const std::vector<uint8_t> profile = BuildProfile();
    return profile;
}

bool IsOwnSrgbProfile(std::span<const uint8_t> profile) {
    const std::span<const uint8_t> own = SrgbIccProfile();
    return std::equal(profile.begin(), profile.end(), own.begin(), own.end());
}

}  // namespace zorvik
