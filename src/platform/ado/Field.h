#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/FieldAssignment.h"
#include "platform/variant/Variant.h"

namespace cv::ado {

// One field of a Recordset: its description and the value of the current (or new) row.
class Field {
public:
    explicit Field(ColumnInfo info) : info_(std::move(info)) {}

    const std::string& Name() const { return info_.name; }
    int Type() const { return info_.type; }
    int32_t DefinedSize() const { return info_.definedSize; }
    int32_t Attributes() const { return info_.attributes; }
    const ColumnInfo& Info() const { return info_; }

    // Null for a field of a new row that was given nothing (its storage may still hold the last
    // row's value, kept for its buffers).
    const Variant& Value() const { return blank_ ? NullValue() : value_; }

    // Field assignment: converts the value to the field's type as ADO does, raising 0x80040E21 when
    // it does not convert or fit and 0x80040E2F when it breaks a column rule. A refused value
    // leaves the field as it was.
    void SetValue(const Variant& value);
    // The same assignment without raising, for bulk copies that expect refusals: what refused
    // the value, Refusal::None when the field took it.
    Refusal TrySetValue(const Variant& value);
    // The same, taking the value over where it can (the caller no longer needs it once taken).
    Refusal TrySetValue(Variant&& value);
    Field& operator=(const Variant& value) {
        SetValue(value);
        return *this;
    }

    // Used by the Recordset when it reads a row or starts a new one.
    void Load(Variant value, bool assigned = false) {
        value_ = std::move(value);
        assigned_ = assigned;
        identityRefused_ = false;
        blank_ = false;
    }
    // The value to read the current row's value into, in place (see engine::Cursor::ReadInto).
    Variant& ValueToLoad() {
        assigned_ = false;
        identityRefused_ = false;
        blank_ = false;
        return value_;
    }
    // Starts a new row: the field reads Null and is unassigned, and keeps its storage, so a value
    // given next is written into the buffer the last one left.
    void ClearForNewRow() {
        assigned_ = false;
        identityRefused_ = false;
        blank_ = true;
    }
    bool Assigned() const { return assigned_; }
    // An autoincrement field given a number it cannot hold and no number since: the row is refused
    // on save rather than numbered by the engine, which would store a row under another number.
    bool IdentityRefused() const { return identityRefused_ && !assigned_; }
    // Lends an assigned value to slot (an unassigned one lends Empty: "leave the column to the
    // engine"); GiveBack returns it. A new row goes to the engine without copying.
    void Lend(Variant& slot) {
        if (assigned_) slot = std::move(value_);
        else slot = Variant();
    }
    void GiveBack(Variant& slot) {
        if (assigned_) value_ = std::move(slot);
    }
    // For a caller that keeps the row just saved: hands an assigned value over to slot and takes
    // slot's old value as storage for the next row's value to be written into (an unassigned
    // field gives Empty). The field then reads Null and is unassigned, as on a new row.
    void ExchangeValue(Variant& slot) {
        if (assigned_) swap(value_, slot);
        else slot = Variant();
        ClearForNewRow();
    }
    void SetInfo(ColumnInfo info) { info_ = std::move(info); }

private:
    static const Variant& NullValue() {
        static const Variant null = Variant::Null();
        return null;
    }
    Refusal Remember(Refusal refusal) {
        if (refusal == Refusal::None) {
            assigned_ = true;
            blank_ = false;
        } else if (info_.autoIncrement) {
            identityRefused_ = true;
        }
        return refusal;
    }

    ColumnInfo info_;
    Variant value_;
    bool assigned_ = false;
    bool identityRefused_ = false;
    bool blank_ = false;  // a new row's field given nothing yet: reads as Null
};

}  // namespace cv::ado
