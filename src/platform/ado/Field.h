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

    const Variant& Value() const { return value_; }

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
    // Gives the value away and leaves the field unassigned (its value unspecified until the next
    // row loads): for a caller done with the row, who keeps its values without copying them.
    Variant TakeValue() {
        assigned_ = false;
        return std::move(value_);
    }
    void SetInfo(ColumnInfo info) { info_ = std::move(info); }

private:
    Refusal Remember(Refusal refusal) {
        if (refusal == Refusal::None) assigned_ = true;
        else if (info_.autoIncrement) identityRefused_ = true;
        return refusal;
    }

    ColumnInfo info_;
    Variant value_;
    bool assigned_ = false;
    bool identityRefused_ = false;
};

}  // namespace cv::ado
