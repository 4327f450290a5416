/*
 * Result holds either a value or an error message. ok() tests only the value, so a Result built
 * from an Error with empty text is still a failure. Status is the valueless form, and ok_status is
 * its success.
 */
#pragma once
// A value or an error text: how the core reports failures. Only main decides exit codes.
#include <optional>
#include <string>
#include <utility>

namespace vdz {

struct Error {
    std::string message;
};

template <class T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    [[nodiscard]] bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // value() and operator* read the optional unchecked: callers must test ok() first.
    [[nodiscard]] const T& value() const& { return *value_; }
    [[nodiscard]] T& value() & { return *value_; }
    [[nodiscard]] T&& value() && { return std::move(*value_); }
    [[nodiscard]] const T& operator*() const { return *value_; }
    [[nodiscard]] const T* operator->() const { return &*value_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() {
    return Unit{};
}

} // namespace vdz
