// SPDX-License-Identifier: MIT
#pragma once
// Exception types of the platform layer. Every layer raises errors derived from Exception; the
// graphic readers raise EInvalidGraphic (or a class derived from it) for bad picture data.
#include <stdexcept>
#include <string>

namespace zorvik {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Picture data that cannot be turned into a bitmap (bad header, truncated data, ...).
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace zorvik
