#pragma once
// The one error type behind the stand-in's edges. It carries what it becomes at
// the edge: an HRESULT with its description for a COM call, or (for tools) a
// message. The COM object translates it in one place.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qbstandin {

class StandInError : public std::runtime_error {
 public:
  StandInError(int32_t hresult, const std::string& description) : std::runtime_error(description), hresult_(hresult) {}
  int32_t hresult() const { return hresult_; }

 private:
  int32_t hresult_;
};

// The request processor's own results (its string table gives their texts;
// see hresult_description below).
constexpr int32_t kParseError = static_cast<int32_t>(0x80040400);  // bad request document
constexpr int32_t kCouldNotAccess = static_cast<int32_t>(0x80040401);
constexpr int32_t kUnexpected = static_cast<int32_t>(0x80040402);
constexpr int32_t kCouldNotOpenFile = static_cast<int32_t>(0x80040403);
constexpr int32_t kFileVersionUnknown = static_cast<int32_t>(0x80040406);
constexpr int32_t kNoSession = static_cast<int32_t>(0x8004040C);
constexpr int32_t kBadTicket = static_cast<int32_t>(0x8004040D);
constexpr int32_t kNoConnection = static_cast<int32_t>(0x8004040F);
constexpr int32_t kModeClash = static_cast<int32_t>(0x80040410);
constexpr int32_t kSessionOpen = static_cast<int32_t>(0x80040411);
constexpr int32_t kConnectionOpen = static_cast<int32_t>(0x80040412);
constexpr int32_t kNoAppName = static_cast<int32_t>(0x80040415);
constexpr int32_t kNoFileName = static_cast<int32_t>(0x80040417);
constexpr int32_t kCannotLock = static_cast<int32_t>(0x8004041B);
constexpr int32_t kSharedSingleUser = static_cast<int32_t>(0x80040422);
constexpr int32_t kInvalidParameter = static_cast<int32_t>(0x80040425);
constexpr int32_t kCallInSession = static_cast<int32_t>(0x8004042E);

/// The request processor's description of one of its own results, exactly as
/// QuickBooks words it; empty for a result it has no text for.
std::string hresult_description(int32_t hresult);

/// A StandInError for one of the request processor's own results, described.
inline StandInError processor_error(int32_t hresult) { return StandInError(hresult, hresult_description(hresult)); }

}  // namespace qbstandin
