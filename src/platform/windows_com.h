// COM for the Windows Imaging Component, as the readers' decoders and the
// preview's encoder use it: COM started on a thread, COM interfaces held and
// released, the imaging factory, and an HRESULT written out. Windows only.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <string>
#include <utility>

namespace pixelvane::wic {

// Starts COM on this thread and ends it again with the object.
class ComThread {
 public:
  ComThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;

  // A thread whose COM was started in another mode still works.
  bool ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// Holds one COM interface and releases it.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com& operator=(Com&& other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The Windows Imaging Component's factory, on a thread whose COM is started.
HRESULT createFactory(Com<IWICImagingFactory>& factory);

// "0x88982F50": the code as eight hexadecimal digits.
std::string hresultCode(HRESULT result);

}  // namespace pixelvane::wic
