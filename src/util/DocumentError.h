// The failures of the document readers and writers, their short texts, and the one way
// a public document operation turns them into its answer and its last error.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace veltrano {

// Every failure a reader or writer reports. The texts are those the front ends show.
enum class TFailureKind {
  FileIO,                 // "File I/O Error": open, read, write, or data that is not as announced
  JwwHeader,              // "JWW-Header Error"
  JwwVersion,             // "JWW-Version Error"
  JwwStringLength,        // "JWW-String Length Error": a text no archive string form can hold
  JwsHeader,              // "JWS-Header Error"
  JwsVersion,             // "JWS-Version Error"
  NotJwc,                 // "Not a JWC file"
  NotJwk,                 // "Not a JWK file"
  JwcNotLoaded,           // "JWC document not loaded": tables shorter than the writer needs
  JwcHeaderBlockTooLong,  // "JWC header block too long"
  JwcTextAreaFull,        // "Texts exceed the JWC text area"
  OutOfMemory,            // "Out of memory"
};

constexpr const char* FailureText(TFailureKind kind) {
  switch (kind) {
    case TFailureKind::FileIO: return "File I/O Error";
    case TFailureKind::JwwHeader: return "JWW-Header Error";
    case TFailureKind::JwwVersion: return "JWW-Version Error";
    case TFailureKind::JwwStringLength: return "JWW-String Length Error";
    case TFailureKind::JwsHeader: return "JWS-Header Error";
    case TFailureKind::JwsVersion: return "JWS-Version Error";
    case TFailureKind::NotJwc: return "Not a JWC file";
    case TFailureKind::NotJwk: return "Not a JWK file";
    case TFailureKind::JwcNotLoaded: return "JWC document not loaded";
    case TFailureKind::JwcHeaderBlockTooLong: return "JWC header block too long";
    case TFailureKind::JwcTextAreaFull: return "Texts exceed the JWC text area";
    case TFailureKind::OutOfMemory: return "Out of memory";
  }
  return "File I/O Error";
}

// The one error kind of the readers and writers; what() is the kind's text.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(TFailureKind kind) : std::runtime_error(FailureText(kind)) {}
  // For the system layer, which speaks only of "File I/O Error".
  using std::runtime_error::runtime_error;
};

// The last error of a document: empty after a success, else the failure's text and,
// where known, what was being read or written and where.
class TLastError {
 public:
  const std::string& LastError() const { return lastError_; }
  const std::string& LastErrorDetail() const { return lastErrorDetail_; }

 protected:
  void SetLastError(TFailureKind kind, std::string detail = {}) const {
    SetLastError(std::string(FailureText(kind)), std::move(detail));
  }
  void SetLastError(std::string message, std::string detail = {}) const {
    lastError_ = std::move(message);
    lastErrorDetail_ = std::move(detail);
  }
  void ClearLastError() const {
    lastError_.clear();
    lastErrorDetail_.clear();
  }

  // Runs a public operation: it answers true or false, or throws. Nothing escapes: an
  // exception becomes false, and its text the last error unless the operation already
  // said more precisely what failed; `where` (read when the failure is caught, so the
  // operation may update it as it goes) becomes the detail. After true the last error is
  // empty.
  template <class Operation>
  bool Guard(Operation&& operation, const std::string& where = {}) const {
    ClearLastError();
    try {
      if (operation()) {
        ClearLastError();
        return true;
      }
      if (lastError_.empty()) SetLastError(TFailureKind::FileIO, where);
      return false;
    } catch (const EInOutError& e) {
      if (lastError_.empty()) SetLastError(e.what(), where);
    } catch (const std::bad_alloc&) {
      SetLastError(TFailureKind::OutOfMemory, where);
    } catch (const std::exception& e) {
      if (lastError_.empty()) SetLastError(TFailureKind::FileIO, where.empty() ? e.what() : where + ": " + e.what());
    } catch (...) {
      if (lastError_.empty()) SetLastError(TFailureKind::FileIO, where);
    }
    return false;
  }

 private:
  mutable std::string lastError_;
  mutable std::string lastErrorDetail_;
};

}  // namespace veltrano
