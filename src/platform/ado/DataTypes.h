#pragma once

#include <cstdint>

namespace cv::ado {

// ADO DataTypeEnum numbers as fields and catalogue columns report them.
namespace type {
inline constexpr int kSmallInt = 2;
inline constexpr int kInteger = 3;
inline constexpr int kSingle = 4;
inline constexpr int kDouble = 5;
inline constexpr int kCurrency = 6;
inline constexpr int kDate = 7;
inline constexpr int kBoolean = 11;
inline constexpr int kVariant = 12;
inline constexpr int kDecimal = 14;
inline constexpr int kUnsignedTinyInt = 17;
inline constexpr int kBigInt = 20;
inline constexpr int kGuid = 72;
inline constexpr int kBinary = 128;
inline constexpr int kChar = 129;
inline constexpr int kWChar = 130;
inline constexpr int kNumeric = 131;
inline constexpr int kDBDate = 133;
inline constexpr int kDBTime = 134;
inline constexpr int kDBTimeStamp = 135;
inline constexpr int kVarChar = 200;
inline constexpr int kLongVarChar = 201;
inline constexpr int kVarWChar = 202;
inline constexpr int kLongVarWChar = 203;
inline constexpr int kVarBinary = 204;
inline constexpr int kLongVarBinary = 205;
}  // namespace type

// ADOX column Attributes bits.
inline constexpr int32_t kColFixed = 1;
inline constexpr int32_t kColNullable = 2;

// Connection and Recordset State.
inline constexpr int kStateClosed = 0;
inline constexpr int kStateOpen = 1;

// CursorLocation.
inline constexpr int kUseServer = 2;
inline constexpr int kUseClient = 3;

// CursorTypeEnum and LockTypeEnum, accepted for the callers' sake; every cursor of ours streams
// forward and writes through AddNew/Update.
enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };
enum class LockType { ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };
// Recordset.Open's options: AsyncFetch reads the rows ahead of the caller where the engine can.
enum class ExecuteOption { None = 0, AsyncFetch = 0x20 };

// Provider property names a catalogue column carries.
inline constexpr const char* kPropAllowZeroLength = "Jet OLEDB:Allow Zero Length";
inline constexpr const char* kPropAutoincrement = "Autoincrement";
inline constexpr const char* kPropNullable = "Nullable";

bool IsTextType(int adoType);      // 129, 130, 200, 201, 202, 203
bool IsLongTextType(int adoType);  // 201, 203
bool IsBinaryType(int adoType);    // 128, 204, 205
bool IsDateType(int adoType);      // 7, 133, 134, 135
bool IsNumericType(int adoType);   // 2, 3, 4, 5, 6, 11, 14, 17, 20, 131 (truth values count as numbers)

}  // namespace cv::ado
