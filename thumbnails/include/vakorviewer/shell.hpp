// The shell's side of a thumbnail provider: the interfaces a file manager calls
// (path, size, bitmap) and the identifiers of VakorViewer's class.
#pragma once
#include <QImage>
#include <cstdint>

#include "suite/com.hpp"

namespace vakor {

using suite::com::CLSID;
using suite::com::HRESULT;
using suite::com::IID;

struct SIZE {
    int32_t cx = 0, cy = 0;
};

// 100-nanosecond intervals since 1601-01-01 (UTC), split in two 32-bit halves.
struct FILETIME {
    uint32_t dwLowDateTime = 0, dwHighDateTime = 0;
};

// A bitmap handed to the caller, who owns it and deletes it.
using HBITMAP = QImage*;

constexpr uint32_t IEIFLAG_ASYNC = 0x0001;
constexpr uint32_t IEIFLAG_CACHE = 0x0002;

struct IPersist : suite::com::IUnknown {
    static const IID& iid();
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistFile : IPersist {
    static const IID& iid();
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(const char16_t* file_name, uint32_t mode) = 0;
    virtual HRESULT Save(const char16_t* file_name, bool remember) = 0;
    virtual HRESULT SaveCompleted(const char16_t* file_name) = 0;
    virtual HRESULT GetCurFile(char16_t** file_name) = 0;

protected:
    ~IPersistFile() = default;
};

struct IExtractImage : suite::com::IUnknown {
    static const IID& iid();
    virtual HRESULT GetLocation(char16_t* path, uint32_t path_length, uint32_t* priority,
                                const SIZE* size, uint32_t colour_depth, uint32_t* flags) = 0;
    virtual HRESULT Extract(HBITMAP* bitmap) = 0;

protected:
    ~IExtractImage() = default;
};

struct IExtractImage2 : IExtractImage {
    static const IID& iid();
    virtual HRESULT GetDateStamp(FILETIME* date) = 0;

protected:
    ~IExtractImage2() = default;
};

const CLSID& CLSID_VakorViewerExt();
const suite::com::GUID& LIBID_VakorViewerLib();
const IID& IID_IVakorViewerExt();
const suite::com::GUID& APPID_VakorViewer();

inline constexpr const char* kProgId = "VakorViewer.VakorViewerExt.1";
inline constexpr const char* kProgIdIndependant = "VakorViewer.VakorViewerExt";

}  // namespace vakor
