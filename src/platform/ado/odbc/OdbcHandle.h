#pragma once

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace cv::ado::odbc {

// A move-only owner of one ODBC handle of the given type. A connection handle is disconnected
// before it is freed (SQLFreeHandle refuses a connected handle); freeing a statement also closes
// its cursor.
template <SQLSMALLINT HandleType>
class Handle {
public:
    Handle() = default;
    explicit Handle(SQLHANDLE raw) : raw_(raw) {}
    ~Handle() { Reset(); }

    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)), connected_(other.connected_) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            raw_ = std::exchange(other.raw_, nullptr);
            connected_ = other.connected_;
        }
        return *this;
    }

    SQLHANDLE get() const { return raw_; }
    explicit operator bool() const { return raw_ != SQL_NULL_HANDLE; }
    static constexpr SQLSMALLINT kType = HandleType;

    // Marks a connection handle as connected, so that it is disconnected on release.
    void SetConnected(bool connected) { connected_ = connected; }

private:
    void Reset() {
        if (raw_ == SQL_NULL_HANDLE) return;
        if constexpr (HandleType == SQL_HANDLE_DBC) {
            if (connected_) SQLDisconnect(raw_);
        }
        SQLFreeHandle(HandleType, raw_);
        raw_ = SQL_NULL_HANDLE;
    }

    SQLHANDLE raw_ = SQL_NULL_HANDLE;
    bool connected_ = false;
};

using EnvironmentHandle = Handle<SQL_HANDLE_ENV>;
using ConnectionHandle = Handle<SQL_HANDLE_DBC>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

}  // namespace cv::ado::odbc
