// SPDX-License-Identifier: MIT
#pragma once
// The copyright and licence lines that both programs print after their version (--version).

namespace zorvik {

inline constexpr const char* kLicenceNotice =
    "Copyright (c) 2026 the Zorvik developers\n"
    "License: MIT (SPDX-License-Identifier: MIT). This is free software: you may use, copy,\n"
    "change and pass it on under that licence. It comes with no warranty.";

}  // namespace zorvik
