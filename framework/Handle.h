// Move-only owners of Win32 handles (GDI objects, device contexts, kernel
// handles, modules) and a scoped select/restore of a GDI object, so that
// every handle the window code creates is released on every path.
#pragma once

#include <windows.h>

#include <utility>

// Owns one handle of type T; Traits::close(T) releases it. Empty when the
// handle equals Traits::invalid().
template <typename T, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::invalid(); }

    // Releases the held handle (if any) and takes `handle`.
    void reset(T handle = Traits::invalid()) {
        if (handle_ != Traits::invalid()) Traits::close(handle_);
        handle_ = handle;
    }
    // Gives up ownership without releasing.
    [[nodiscard]] T release() {
        T handle = handle_;
        handle_ = Traits::invalid();
        return handle;
    }

private:
    T handle_ = Traits::invalid();
};

template <typename T>
struct GdiObjectTraits {
    static T invalid() { return nullptr; }
    static void close(T handle) { DeleteObject(handle); }
};
struct MemoryDCTraits {
    static HDC invalid() { return nullptr; }
    static void close(HDC dc) { DeleteDC(dc); }
};
struct KernelHandleTraits {
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE handle) { CloseHandle(handle); }
};
struct ModuleTraits {
    static HMODULE invalid() { return nullptr; }
    static void close(HMODULE module) { FreeLibrary(module); }
};
struct IconTraits {
    static HICON invalid() { return nullptr; }
    static void close(HICON icon) { DestroyIcon(icon); }
};

// A font, bitmap, brush, pen or region, deleted with DeleteObject.
template <typename T>
using GdiObject = UniqueHandle<T, GdiObjectTraits<T>>;
using FontHandle = GdiObject<HFONT>;
using BitmapHandle = GdiObject<HBITMAP>;
using BrushHandle = GdiObject<HBRUSH>;
// A device context from CreateCompatibleDC or CreateDC, deleted with DeleteDC.
using MemoryDC = UniqueHandle<HDC, MemoryDCTraits>;
// A kernel object handle (not INVALID_HANDLE_VALUE-style file handles).
using KernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;
// A module from LoadLibrary, freed with FreeLibrary.
using ModuleHandle = UniqueHandle<HMODULE, ModuleTraits>;
// An icon that was created or loaded with LR_DEFAULTSIZE-style copies
// (never a shared icon from LoadIcon).
using IconHandle = UniqueHandle<HICON, IconTraits>;

// The device context of a window from GetDC, released with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Selects a GDI object into a device context for the lifetime of the
// scope and puts the previous object back at its end, so that the object
// can be deleted afterwards (a selected object cannot be).
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

    // The object that was selected before; null when nothing was selected.
    HGDIOBJ previous() const { return previous_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};
