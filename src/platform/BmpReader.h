// SPDX-License-Identifier: MIT
#pragma once
// The platform's BMP file reader: file header plus a DIB with a core (OS/2), info, v4 or v5
// header. Malformed files raise EInvalidGraphic with a clear message.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/Bitmap.h"

namespace zorvik {

Bitmap ReadBmpFile(const std::string& fileName);
Bitmap ReadBmpMemory(std::span<const uint8_t> data);
// The same, first telling need the bytes the read holds (the file and the picture its header
// declares) before the picture is allocated; need may throw to refuse it.
Bitmap ReadBmpFile(const std::string& fileName, const std::function<void(int64_t bytes)>& need);
Bitmap ReadBmpMemory(std::span<const uint8_t> data, const std::function<void(int64_t bytes)>& need);

}  // namespace zorvik
