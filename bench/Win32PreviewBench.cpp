// The preview pane of the Win32 program, measured on the window's thread (run under Wine):
// the pane, in a window of its own the size of the main window's pane, is moved between a
// synthetic plan of about 5 MB, a small drawing and a figure file, a layer and a group of the
// plan are highlighted, the colours are switched, the pane is resized, and the focus is moved
// on before a picture is finished. Every message the window's thread dispatches (posted
// results, paints, sizes) and every call into the pane is timed; reported are the longest
// (wall and the thread's CPU time) and the time from a focus to the plan's finished picture.
//
//   veltrano-bench-preview-win32 --data DIR [--megabytes N] [--rounds N] [--results FILE] [--load TEXT]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SyntheticDrawings.h"
#include "WindowThreadTimes.h"
#include "win32/TForm1.h"
#include "win32/TPreviewPane.h"

using namespace veltrano;
using namespace veltrano::win32;
using Clock = std::chrono::steady_clock;
using veltrano::bench::Median;
using veltrano::bench::Ms;
using veltrano::bench::ReplaceSection;
using veltrano::bench::TLongest;
using veltrano::bench::UtcNow;

namespace {

constexpr UINT kRunCall = WM_APP + 1;


// The thread's processor time. Under Wine a thread is a Linux thread and the first number of
// its schedstat is that time in nanoseconds; Wine's own thread times count in steps of 10 ms.
std::chrono::nanoseconds ThreadCpu() {
  static const bool linux = [] {
    return GetFileAttributesW(L"Z:\\proc\\thread-self\\schedstat") != INVALID_FILE_ATTRIBUTES;
  }();
  if (linux) {
    HANDLE file = CreateFileW(L"Z:\\proc\\thread-self\\schedstat", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char text[128] = {};
      DWORD read = 0;
      ReadFile(file, text, sizeof text - 1, &read, nullptr);
      CloseHandle(file);
      if (read > 0) return std::chrono::nanoseconds(std::strtoll(text, nullptr, 10));
    }
  }
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return {};
  const auto ticks = [](const FILETIME& t) { return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

TLongest<ThreadCpu> longest;

// The message and the kind of window it went to: the picture, the overview, the host.
std::string MessageName(const MSG& msg) {
  std::string name;
  switch (msg.message) {
    case WM_PAINT: name = "paint"; break;
    case WM_SIZE: name = "size"; break;
    case kRunCall: return "posted result";
    case WM_TIMER: name = "timer"; break;
    case WM_NCPAINT: name = "frame paint"; break;
    default: name = "message " + std::to_string(msg.message);
  }
  wchar_t cls[64] = {};
  if (msg.hwnd && GetClassNameW(msg.hwnd, cls, 64)) {
    name += " (";
    for (const wchar_t* c = cls; *c; ++c) name += static_cast<char>(*c < 128 ? *c : '?');
    name += ")";
  }
  return name;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCall) {
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
    (*call)();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches this thread's messages, each timed, until `done` holds; false after a minute.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      longest.Time(MessageName(msg), [&] {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      });
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

// A folder of the host as Wine shows it: its separators the system's.
Text NativeFolder(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  if (!path.empty() && path.back() != '\\') path += '\\';
  return FromUtf8(path);
}

// The window the pane lives in, and the posting of results to this thread through it.
HWND CreateHost() {
  RegisterWindowClasses();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VeltranoPreviewBench";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"Veltrano preview bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                         720, nullptr, nullptr, wc.hInstance, nullptr);
}

// Each round: the plan focused, a layer and a group highlighted, the colours switched, the
// pane resized, the focus moved on before the plan's picture is there, a figure file and the
// small drawing. The times from each focus on the plan to its finished picture go to `toPicture`.
bool RunRounds(HWND host, const Text& plan, const Text& small, const Text& figure, int rounds,
               std::vector<double>& toPicture) {
  auto post = [host](std::function<void()> call) {
    auto* boxed = new std::function<void()>(std::move(call));
    if (!PostMessageW(host, kRunCall, 0, reinterpret_cast<LPARAM>(boxed))) delete boxed;
  };
  bool ok = true;
  TPreviewPane pane(host, post);
  // As the main window gives it 360 or 480 pixels of width: the picture takes 45 % of the height.
  const auto place = [&](int width) { longest.Time("Place", [&] { pane.Place(0, 0, width, 640); }); };
  place(360);
  const auto shown = Clock::now() + std::chrono::milliseconds(300);
  PumpUntil([&] { return Clock::now() > shown; });  // the window shown and painted once
  const TConvertSettings settings;
  const auto focus = [&](const Text& path) {
    longest.Time("Focus", [&] { pane.Model().Focus(path, settings); });
  };
  const auto waitImage = [&] {
    return PumpUntil([&] { return pane.Model().State() != TPreviewState::Building && pane.ImageReady(); });
  };
  for (int r = 0; r < rounds && ok; ++r) {
    const auto start = Clock::now();
    focus(plan);
    ok &= waitImage();
    toPicture.push_back(Ms(Clock::now() - start));
    longest.Time("ClickLayer", [&] { pane.Model().ClickLayer(0x21); });
    ok &= waitImage();
    longest.Time("ClickGroup", [&] { pane.Model().ClickGroup(1); });
    ok &= waitImage();
    longest.Time("SetDark", [&] { pane.SetDark(r % 2 == 0); });
    ok &= waitImage();
    place(r % 2 ? 360 : 480);
    ok &= waitImage();
    // Moved on before the plan's picture is there: abandoned.
    focus(small);
    focus(plan);
    focus(figure);
    ok &= PumpUntil([&] { return pane.Model().State() == TPreviewState::NoPreview && pane.ImageReady(); });
    focus(small);
    ok &= waitImage();
  }
  return ok;
}

void WriteSection(const std::string& results, const std::string& report, const std::string& load) {
  std::ostringstream section;
  section << "## The preview pane of the Win32 program\n\n"
          << "`make bench-preview-windows` (bench/Win32PreviewBench.cpp), " << UtcNow() << "; the Windows build\n"
          << "(MinGW, -O2) under Wine on a virtual X server, a pane of 360 x 640 and 480 x 640 pixels. Each round:\n"
          << "the plan focused, a layer and a group highlighted, the colours switched, the pane resized, the focus\n"
          << "moved on twice before the plan's picture was finished, a figure file and a small drawing. Timed: each\n"
          << "call into the pane and each message the window's thread dispatches, painting included. The window's\n"
          << "thread must never be busy for more than 50 ms. The wall times include what other processes took\n"
          << "from this one (the load average before the run is given); the CPU times (the window thread's\n"
          << "processor time as Linux counts it) do not.\n"
          << "Load average before the run: " << load << ".\n\n"
          << report;
  // Before the Qt program's section, whose run replaces the file from its heading on.
  ReplaceSection(results, section.str(), "## The preview pane of the Qt program");
}

}  // namespace

int main(int argc, char** argv) {
  bench::TPreviewOptions o;
  if (!bench::ParsePreviewOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: veltrano-bench-preview-win32 --data DIR [--megabytes N] [--rounds N] [--results FILE] "
                 "[--load TEXT]\n");
    return 2;
  }
  const Text folder = NativeFolder(o.Data);
  std::filesystem::create_directories(std::filesystem::path(folder));
  const Text plan = folder + u"preview-plan.jww", small = folder + u"preview-small.jww", figure = folder + u"部品.jws";
  const std::string error = bench::WritePreviewDrawings(plan, small, folder, o.Megabytes);
  if (!error.empty()) {
    std::fprintf(stderr, "could not write the drawings: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(std::filesystem::path(figure)) << "not a drawing";
  const auto bytes = std::filesystem::file_size(std::filesystem::path(plan));

  HWND host = CreateHost();
  if (!host) return 1;
  std::vector<double> toPicture;
  const bool ok = RunRounds(host, plan, small, figure, o.Rounds, toPicture);
  DestroyWindow(host);
  for (const Text& f : {plan, small, figure}) std::filesystem::remove(std::filesystem::path(f));
  if (!ok) {
    std::fprintf(stderr, "a picture did not come\n");
    return 1;
  }
  const std::string report = longest.Report("calls and messages", "call or message", bytes, o.Rounds, Median(toPicture));
  std::printf("%s", report.c_str());
  if (!o.Results.empty()) WriteSection(o.Results, report, o.Load);
  longest.WarnIfOverTarget();
  return 0;
}
